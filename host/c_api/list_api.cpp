// The C interface's list group: a plug-in list file read once, its entries
// as JSON texts and as typed members (heliodrum_scan.h).
#include <windows.h>

#include <vector>

#include "host/c_api/c_boundary.h"
#include "host/c_api/entry_fields.h"
#include "host/list/plugin_list.h"
#include "host/files_and_texts/utf8_text.h"

// The opaque list handle a host holds: made only by heliodrum_list_open and freed only by
// heliodrum_list_close, and never changed by any reader in between.
struct heliodrum_list {
    // Filled once, by moving LoadList's result in; every index a host passes is checked against
    // this vector's size before use.
    std::vector<heliodrum::SPluginEntry> entries;
    // The count LoadList reported as skipped, kept so heliodrum_list_skipped can hand it out.
    size_t skipped = 0;
};

namespace {

using heliodrum::EEntryField;
using heliodrum::EEntryList;
using heliodrum::Guarded;

// Shared body of every single-text member reader; the field picks which member EntryField returns
// for the entry.
int32_t HandOutField(const heliodrum_list* list, uint32_t index, EEntryField field, char** text) {
    // Cleared before any check, so even a call refused with E_ARGUMENT has gone through ClearOut
    // on the caller's pointer.
    heliodrum::ClearOut(text);
    return Guarded(nullptr, [&] {
        // A null handle, a null out pointer and an index at or past the entry count all give the
        // same E_ARGUMENT.
        if (!list || !text || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        return heliodrum::HandOut(heliodrum::EntryField(list->entries[index], field), text);
    });
}

// Clamps a size to what a uint32_t holds: 7 stays 7, while 5000000000 becomes 0xFFFFFFFF.
uint32_t Count(size_t count) { return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(count); }

// A number of an entry, given by `of`, into `*number`.
template <typename TNumber, typename TOf>
int32_t HandOutNumber(const heliodrum_list* list, uint32_t index, TNumber* number, TOf of) {
    // Unlike the text readers, nothing is cleared first: on E_ARGUMENT `*number` keeps whatever
    // the caller had in it.
    return Guarded(nullptr, [&] {
        if (!list || !number || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        *number = of(list->entries[index]);
        return HELIODRUM_SCAN_OK;
    });
}

// The length of one of an entry's text lists, clamped through Count; the lambda captures `which`
// so HandOutNumber can stay generic.
int32_t HandOutListSize(const heliodrum_list* list, uint32_t index, EEntryList which, uint32_t* count) {
    return HandOutNumber(list, index, count, [which](const heliodrum::SPluginEntry& entry) {
        return Count(heliodrum::EntryListSize(entry, which));
    });
}

// Two index checks: `index` picks the entry, then `at` must be below that entry's length of the
// chosen list, so an empty list refuses every `at`.
int32_t HandOutListText(const heliodrum_list* list, uint32_t index, EEntryList which, uint32_t at, char** text) {
    heliodrum::ClearOut(text);
    return Guarded(nullptr, [&] {
        if (!list || !text || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        const heliodrum::SPluginEntry& entry = list->entries[index];
        if (at >= heliodrum::EntryListSize(entry, which)) return HELIODRUM_SCAN_E_ARGUMENT;
        return heliodrum::HandOut(heliodrum::EntryListText(entry, which, at), text);
    });
}

// The member of a group of texts a host names by number (HELIODRUM_PRESET_...,
// HELIODRUM_ARA_FACTORY_...), as the first of its kind and an offset; false
// for a number past the group.
template <typename TKind>
bool MemberOf(TKind first, TKind last, uint32_t member, TKind& kind) {
    // Relies on the kinds from `first` to `last` being numbered without gaps. With first 2 and
    // last 5, members 0 to 3 map to kinds 2 to 5, and member 4 is refused.
    if (member > static_cast<uint32_t>(last) - static_cast<uint32_t>(first)) return false;
    kind = static_cast<TKind>(static_cast<uint32_t>(first) + member);
    return true;
}

}  // namespace

extern "C" {

// Both outputs are reset before Guarded runs, so on any failure the host sees a null list.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_open(const char* path, heliodrum_list** list, char** error_text) {
    heliodrum::ClearOut(error_text);
    if (list) *list = nullptr;
    return Guarded(error_text, [&] {
        // The path must be valid UTF-8 before FromUtf8 turns it into the wide path the Windows
        // calls take.
        if (!path || !list || !heliodrum::IsValidUtf8(path)) return HELIODRUM_SCAN_E_ARGUMENT;
        const std::wstring file = heliodrum::FromUtf8(path);
        // the scanner takes a missing list for an empty one; a host that
        // names a list wants to hear that it is not there
        if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, std::string("the list ") + path + " does not exist",
                                   error_text);
        // LoadList fills these locals first, and only on success are they moved into a new handle,
        // so a failed read allocates nothing.
        std::vector<heliodrum::SPluginEntry> entries;
        size_t skipped = 0;
        std::string problem;
        // `problem` holds LoadList's reason and is passed on to the host in the error text.
        if (!heliodrum::LoadList(file, entries, skipped, problem))
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, std::string("the list ") + path + " cannot be read: " + problem,
                                   error_text);
        // The handle is owned by the host from here on and must be given back to
        // heliodrum_list_close.
        heliodrum_list* opened = new heliodrum_list();
        opened->entries = std::move(entries);
        opened->skipped = skipped;
        *list = opened;
        return HELIODRUM_SCAN_OK;
    });
}

// A null handle is fine here, since deleting a null pointer does nothing.
void HELIODRUM_SCAN_CALL heliodrum_list_close(heliodrum_list* list) {
    heliodrum::GuardedQuietly([&] { delete list; });
}

// A null handle reads as an empty list, so no error code is needed here.
uint32_t HELIODRUM_SCAN_CALL heliodrum_list_count(const heliodrum_list* list) {
    return list ? Count(list->entries.size()) : 0;
}

// Same null rule as the count: zero for a null handle, otherwise the skipped count clamped through
// Count.
uint32_t HELIODRUM_SCAN_CALL heliodrum_list_skipped(const heliodrum_list* list) {
    return list ? Count(list->skipped) : 0;
}

// Hands out the whole entry as one compact JSON text; the indent of -1 keeps it on a single line.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_json(const heliodrum_list* list, uint32_t index, char** json) {
    heliodrum::ClearOut(json);
    return Guarded(nullptr, [&] {
        // Same argument rule as the single-member readers: a null handle, a null out pointer or an
        // index out of range gives E_ARGUMENT.
        if (!list || !json || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        // a plug-in's progress lines may not be UTF-8: mended as the list file mends them
        return heliodrum::HandOut(heliodrum::EntryToJson(list->entries[index])
                                      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                  json);
    });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_path(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kPath, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_format(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kFormat, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_architecture(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kArchitecture, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_status(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kStatus, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_name(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kName, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_vendor(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kVendor, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_sub_id(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kSubId, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_reason(const heliodrum_list* list, uint32_t index, char** text) {
    return HandOutField(list, index, EEntryField::kReason, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_check_status(const heliodrum_list* list, uint32_t index,
                                                              char** text) {
    return HandOutField(list, index, EEntryField::kCheckStatus, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_check_realtime(const heliodrum_list* list, uint32_t index,
                                                                char** text) {
    return HandOutField(list, index, EEntryField::kCheckRealtime, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_check_json(const heliodrum_list* list, uint32_t index, char** json) {
    heliodrum::ClearOut(json);
    return Guarded(nullptr, [&] {
        if (!list || !json || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        // An entry without a check is handed out as the JSON text null rather than as an error.
        const heliodrum::SPluginEntry& entry = list->entries[index];
        const nlohmann::json check = entry.check ? heliodrum::CheckToJson(*entry.check) : nlohmann::json(nullptr);
        return heliodrum::HandOut(check.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), json);
    });
}

// Given as an int64_t straight from EntryPresetCount, without the uint32_t clamping that Count
// applies to list sizes.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_preset_count(const heliodrum_list* list, uint32_t index,
                                                              int64_t* count) {
    return HandOutNumber(list, index, count, heliodrum::EntryPresetCount);
}

// The number of items the `item` argument of heliodrum_list_entry_preset_item may run below, taken
// from the preset name list.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_preset_item_count(const heliodrum_list* list, uint32_t index,
                                                                   uint32_t* count) {
    return HandOutListSize(list, index, EEntryList::kPresetName, count);
}

// `member` picks one of the preset lists from kPresetName through kPresetLoadKey, and `item` is
// the position within it.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_preset_item(const heliodrum_list* list, uint32_t index, uint32_t item,
                                                             uint32_t member, char** text) {
    EEntryList which = EEntryList::kPresetName;
    // The member is checked before the handle, so this refusal has to clear `text` itself:
    // HandOutListText, which would clear it, is never reached.
    if (!MemberOf(EEntryList::kPresetName, EEntryList::kPresetLoadKey, member, which)) {
        heliodrum::ClearOut(text);
        return HELIODRUM_SCAN_E_ARGUMENT;
    }
    return HandOutListText(list, index, which, item, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_ara(const heliodrum_list* list, uint32_t index, int32_t* ara) {
    // The entry's ara value, cast to int32_t for the interface.
    return HandOutNumber(list, index, ara, [](const heliodrum::SPluginEntry& entry) { return int32_t(entry.ara); });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_ara_factory(const heliodrum_list* list, uint32_t index,
                                                             uint32_t member, char** text) {
    EEntryField field = EEntryField::kAraFactoryId;
    // `member` 0 is kAraFactoryId and counts on through kAraUrl, under MemberOf's rule of no gaps.
    if (!MemberOf(EEntryField::kAraFactoryId, EEntryField::kAraUrl, member, field)) {
        heliodrum::ClearOut(text);
        return HELIODRUM_SCAN_E_ARGUMENT;
    }
    return HandOutField(list, index, field, text);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_replaces_count(const heliodrum_list* list, uint32_t index,
                                                               uint32_t* count) {
    return HandOutListSize(list, index, EEntryList::kReplaces, count);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_replaces(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                          char** class_id) {
    return HandOutListText(list, index, EEntryList::kReplaces, at, class_id);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_replaced_by(const heliodrum_list* list, uint32_t index,
                                                             char** class_id) {
    return HandOutField(list, index, EEntryField::kReplacedBy, class_id);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_browse_problem_count(const heliodrum_list* list, uint32_t index,
                                                                      uint32_t* count) {
    return HandOutListSize(list, index, EEntryList::kBrowseProblems, count);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_browse_problem(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                                char** text) {
    return HandOutListText(list, index, EEntryList::kBrowseProblems, at, text);
}

// The entry's own programCount, clamped through Count; it is read apart from the length of the
// program name list below.
int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_program_count(const heliodrum_list* list, uint32_t index,
                                                               uint32_t* count) {
    return HandOutNumber(list, index, count,
                         [](const heliodrum::SPluginEntry& entry) { return Count(entry.programCount); });
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_program_name_count(const heliodrum_list* list, uint32_t index,
                                                                    uint32_t* count) {
    return HandOutListSize(list, index, EEntryList::kPrograms, count);
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_program_name(const heliodrum_list* list, uint32_t index, uint32_t at,
                                                              char** name) {
    return HandOutListText(list, index, EEntryList::kPrograms, at, name);
}

}  // extern "C"
