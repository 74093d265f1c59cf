/*
 * Implements the message and the attribute list that a plug-in asks the host to create. An
 * attribute list keeps a growable array of records, one per id, and finds them by linear search.
 * Setting an existing id replaces its kind and value in place. A get succeeds only when the stored
 * kind is the one asked for. Text and binary values are copied into heap blocks, which the list
 * frees when they are replaced or when it is destroyed. A message owns one attribute list, made
 * along with it. CreateVst3HostObject builds either object, hands it out through queryInterface
 * and drops its own creation reference.
 */
#include "probe/vst3/vst3_host_message.h"

#include <cstring>
#include <new>

#include "probe/vst3/vst3_object_base.h"
#include "toolkit/heap.h"

using namespace vst3;

namespace {

// The length of a plug-in's attribute id, read no further than the bound; -1
// when it is null or longer (then it is refused, never cut: two long ids
// would otherwise meet).
int32_t IdLength(IAttributeList::AttrID id) {
    if (!id) return -1;
    // Reads at most kLongestAttributeId + 1 bytes. With the bound of 255, an id of 255 characters
    // has its terminator at index 255 and passes; an id of 256 has none within reach and gets -1.
    for (uint32_t i = 0; i <= kLongestAttributeId; ++i)
        if (id[i] == 0) return static_cast<int32_t>(i);
    return -1;
}

enum class EKind { kInt, kFloat, kString, kBinary };

struct SAttribute {
    // Room for the longest id plus its terminator.
    char id[kLongestAttributeId + 1];
    EKind kind;
    int64 integer;
    double real;
    void* bytes;  // texts with their terminator; our heap's
    // Bytes in `bytes`; for texts this includes the terminator's two bytes.
    uint32 size;
};

class CAttributeList final : public CVst3Counted<CAttributeList, IAttributeList> {
public:
    CAttributeList() = default;
    ~CAttributeList() {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_items[i].bytes) HeapRelease(m_items[i].bytes);
        if (m_items) HeapRelease(m_items);
    }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIAttributeListIid, this}});
    }

    tresult VST3_API setInt(AttrID id, int64 value) override {
        SAttribute* item = Slot(id, EKind::kInt, nullptr, 0);
        if (!item) return kResultFalse;
        item->integer = value;
        return kResultOk;
    }
    tresult VST3_API getInt(AttrID id, int64& value) override {
        const SAttribute* item = Find(id, EKind::kInt);
        if (!item) return kResultFalse;
        value = item->integer;
        return kResultOk;
    }
    tresult VST3_API setFloat(AttrID id, double value) override {
        SAttribute* item = Slot(id, EKind::kFloat, nullptr, 0);
        if (!item) return kResultFalse;
        item->real = value;
        return kResultOk;
    }
    tresult VST3_API getFloat(AttrID id, double& value) override {
        const SAttribute* item = Find(id, EKind::kFloat);
        if (!item) return kResultFalse;
        value = item->real;
        return kResultOk;
    }
    tresult VST3_API setString(AttrID id, const char16* string) override {
        if (!string) return kInvalidArgument;
        // With the 64 MiB bound this is 33554431 units, so the text with its terminator fits in
        // kLargestAttributeBytes.
        const uint32 unitsMost = kLargestAttributeBytes / sizeof(char16) - 1;
        uint32 units = 0;
        while (units < unitsMost && string[units]) ++units;
        if (string[units]) return kResultFalse;  // longer than the bound
        // stored with its terminator
        return Slot(id, EKind::kString, string, (units + 1) * sizeof(char16)) ? kResultOk : kResultFalse;
    }
    tresult VST3_API getString(AttrID id, char16* string, uint32 sizeInBytes) override {
        const SAttribute* item = Find(id, EKind::kString);
        if (!item) return kResultFalse;
        const uint32 room = sizeInBytes / sizeof(char16);
        if (!string || room == 0) return kInvalidArgument;
        // Stored units without the terminator. The copy is cut to room - 1 so the terminator
        // always fits. Example: 10 units stored and sizeInBytes 8 give room 4, copy 3 units and
        // put the terminator at index 3.
        const uint32 stored = item->size / sizeof(char16) - 1;
        const uint32 copied = stored < room - 1 ? stored : room - 1;
        std::memcpy(string, item->bytes, copied * sizeof(char16));
        string[copied] = 0;
        return kResultOk;
    }
    tresult VST3_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) override {
        // Null data is accepted only with zero bytes, and is stored as an empty binary.
        if (!data && sizeInBytes) return kInvalidArgument;
        if (sizeInBytes > kLargestAttributeBytes) return kResultFalse;
        return Slot(id, EKind::kBinary, data, sizeInBytes) ? kResultOk : kResultFalse;
    }
    tresult VST3_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override {
        const SAttribute* item = Find(id, EKind::kBinary);
        if (!item) return kResultFalse;
        data = item->bytes;
        sizeInBytes = item->size;
        return kResultOk;
    }

private:
    SAttribute* Lookup(AttrID id) {
        const int32_t length = IdLength(id);
        if (length < 0) return nullptr;
        for (int32_t i = 0; i < m_count; ++i)
            if (std::strcmp(m_items[i].id, id) == 0) return &m_items[i];
        return nullptr;
    }

    const SAttribute* Find(AttrID id, EKind kind) {
        const SAttribute* item = Lookup(id);
        return item && item->kind == kind ? item : nullptr;
    }

    // The attribute `id` made to hold `kind`, with `size` bytes copied from
    // `bytes` for texts and binaries; null when refused.
    SAttribute* Slot(AttrID id, EKind kind, const void* bytes, uint32 size) {
        const int32_t length = IdLength(id);
        if (length < 0) return nullptr;
        // The copy is made before any record is touched, so a failed allocation leaves an existing
        // value as it was.
        void* copy = nullptr;
        if (kind == EKind::kString || kind == EKind::kBinary) {
            // a block even for no bytes, so that getBinary never hands out null
            copy = HeapAllocate(size ? size : 1);
            if (!copy) return nullptr;
            if (size) std::memcpy(copy, bytes, size);
        }
        SAttribute* item = Lookup(id);
        if (!item) item = Append(id, length);
        if (!item) {
            if (copy) HeapRelease(copy);
            return nullptr;
        }
        // An int or float record has null bytes, so switching kinds frees only a previous text or
        // binary block.
        if (item->bytes) HeapRelease(item->bytes);
        item->kind = kind;
        item->bytes = copy;
        item->size = size;
        return item;
    }

    SAttribute* Append(AttrID id, int32_t length) {
        // Capacity doubles from 8 and reaches kMostAttributes exactly.
        if (m_count >= kMostAttributes) return nullptr;
        if (m_count == m_capacity) {
            const int32_t capacity = m_capacity ? m_capacity * 2 : 8;
            // m_items is replaced only when the block was obtained, so the existing records stay
            // reachable on failure.
            void* grown = m_items ? HeapResize(m_items, sizeof(SAttribute) * capacity)
                                  : HeapAllocate(sizeof(SAttribute) * capacity);
            if (!grown) return nullptr;
            m_items = static_cast<SAttribute*>(grown);
            m_capacity = capacity;
        }
        SAttribute& item = m_items[m_count++];
        // Zeroing sets bytes to null and leaves a terminator after the id copied next.
        std::memset(&item, 0, sizeof(item));
        std::memcpy(item.id, id, static_cast<size_t>(length));
        return &item;
    }

    SAttribute* m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class CMessage final : public CVst3Counted<CMessage, IMessage> {
public:
    CMessage() = default;
    ~CMessage() {
        if (m_attributes) m_attributes->release();
    }

    // False when the attribute list could not be allocated; CreateVst3HostObject then discards the
    // message.
    bool IsMade() const { return m_attributes != nullptr; }

    tresult VST3_API queryInterface(const TUID iid, void** obj) override {
        return AnswerVst3Query(iid, obj, {{kFUnknownIid, this}, {kIMessageIid, this}});
    }

    // An empty id reads as null.
    FIDString VST3_API getMessageID() override { return m_id[0] ? m_id : nullptr; }
    void VST3_API setMessageID(FIDString id) override {
        const int32_t length = IdLength(id);
        // an id too long for us is cut; the message still goes
        if (length < 0 && id) {
            std::memcpy(m_id, id, kLongestAttributeId);
            m_id[kLongestAttributeId] = 0;
            return;
        }
        if (length < 0) {
            m_id[0] = 0;
            return;
        }
        // Copies the terminator too.
        std::memcpy(m_id, id, static_cast<size_t>(length) + 1);
    }
    IAttributeList* VST3_API getAttributes() override { return m_attributes; }

private:
    char m_id[kLongestAttributeId + 1] = {};
    // Released by the destructor. getAttributes hands it out without adding a reference.
    CAttributeList* m_attributes = new (std::nothrow) CAttributeList;
};

}  // namespace

tresult CreateVst3HostObject(const TUID cid, const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    FUnknown* made = nullptr;
    if (IsTuid(cid, kIMessageIid)) {
        auto* message = new (std::nothrow) CMessage;
        // A message without its list is deleted here and reported as out of memory.
        if (message && !message->IsMade()) {
            delete message;
            return kOutOfMemory;
        }
        made = message;
    } else if (IsTuid(cid, kIAttributeListIid)) {
        made = new (std::nothrow) CAttributeList;
    } else {
        return kNoInterface;
    }
    if (!made) return kOutOfMemory;
    // If the object cannot answer iid, *obj stays null and the release below destroys the new
    // object.
    const tresult result = made->queryInterface(iid, obj);
    made->release();  // the answer's reference, if any, keeps it
    return result;
}
