#pragma once
// What every object of ours that a VST3 plug-in or host holds has in common:
// queryInterface over the interfaces it offers, and either a reference count
// that ends it with its last release or none at all. The probe's host objects
// (messages, attribute lists, streams, the context, the handler, the frame,
// the event lists) and the test plug-ins' objects (tests/plugins/vst3) are
// all made from these, so both sides count and answer the same way.
//
// Not every object counts. One a plug-in may keep and call from a thread of
// its own after it was let go (the host context, the component handler, the
// editor's frame) must never be destroyed by a release, and one that is a
// member of its owner (an instance's event lists) lives exactly as long as
// that owner: both are CVst3Uncounted, whose addRef and release answer 1 and do
// nothing. Whoever made such an object ends it, when it ends at all. An
// object whose count means more than its life (the test plug-ins' factory,
// which lets go of its host context when the host's last reference goes)
// keeps its own addRef and release and uses AnswerVst3Query alone.
#include <atomic>
#include <initializer_list>

#include "probe/vst3/vst3_interface.h"

// One interface an object answers queryInterface for: its id, and the object
// as that interface (a pointer of the interface's own type, which as
// FUnknown* keeps its address). A null object is an interface it does not
// offer at the moment, e.g. a factory's newer interfaces below its level.
struct SVst3Offered {
    const vst3::STuid& iid;
    vst3::FUnknown* object;
};

// queryInterface over `offered`, in order: the first whose id matches goes to
// *obj with a reference added, as FUnknown promises (an uncounted object
// ignores it); for any other id *obj is null and the answer kNoInterface.
// kInvalidArgument without obj.
inline vst3::tresult AnswerVst3Query(const vst3::TUID iid, void** obj,
                                     std::initializer_list<SVst3Offered> offered) {
    if (!obj) return vst3::kInvalidArgument;
    for (const SVst3Offered& one : offered) {
        if (one.object && vst3::IsTuid(iid, one.iid)) {
            one.object->addRef();
            *obj = one.object;
            return vst3::kResultOk;
        }
    }
    *obj = nullptr;
    return vst3::kNoInterface;
}

// The base of an object that ends with its last release: TObject (final,
// made with new) derives from it, and it from TObject's interfaces. The count
// starts at 1, the maker's reference, and is atomic, since a plug-in may
// release from any thread. A release too many leaves it at 0 rather than
// wrapping it and deleting the object a second time.
template <typename TObject, typename... TInterfaces>
class CVst3Counted : public TInterfaces... {
public:
    vst3::uint32 VST3_API addRef() override { return ++m_references; }
    vst3::uint32 VST3_API release() override {
        vst3::uint32 count = m_references.load();
        while (count > 0 && !m_references.compare_exchange_weak(count, count - 1)) {
        }
        if (count == 0) return 0;
        if (count == 1) delete static_cast<TObject*>(this);
        return count - 1;
    }

protected:
    CVst3Counted() = default;
    ~CVst3Counted() = default;
    CVst3Counted(const CVst3Counted&) = delete;
    CVst3Counted& operator=(const CVst3Counted&) = delete;

private:
    std::atomic<vst3::uint32> m_references{1};
};

// The base of an object that does not count (see above).
template <typename... TInterfaces>
class CVst3Uncounted : public TInterfaces... {
public:
    vst3::uint32 VST3_API addRef() override { return 1; }
    vst3::uint32 VST3_API release() override { return 1; }

protected:
    CVst3Uncounted() = default;
    ~CVst3Uncounted() = default;
    CVst3Uncounted(const CVst3Uncounted&) = delete;
    CVst3Uncounted& operator=(const CVst3Uncounted&) = delete;
};
