// The C interface's list group: a plug-in list file read once, its entries
// as JSON texts and as typed members (heliodrum_scan.h).
#include <windows.h>

#include <vector>

#include "host/c_api/c_boundary.h"
#include "host/c_api/entry_fields.h"
#include "host/list/plugin_list.h"
#include "host/files_and_texts/utf8_text.h"

struct heliodrum_list {
    std::vector<heliodrum::SPluginEntry> entries;
    size_t skipped = 0;
};

namespace {

using heliodrum::EEntryField;
using heliodrum::Guarded;

int32_t HandOutField(const heliodrum_list* list, uint32_t index, EEntryField field, char** text) {
    heliodrum::ClearOut(text);
    return Guarded(nullptr, [&] {
        if (!list || !text || index >= list->entries.size()) return HELIODRUM_SCAN_E_ARGUMENT;
        return heliodrum::HandOut(heliodrum::EntryField(list->entries[index], field), text);
    });
}

uint32_t Count(size_t count) { return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(count); }

}  // namespace

extern "C" {

int32_t HELIODRUM_SCAN_CALL heliodrum_list_open(const char* path, heliodrum_list** list, char** error_text) {
    heliodrum::ClearOut(error_text);
    if (list) *list = nullptr;
    return Guarded(error_text, [&] {
        if (!path || !list || !heliodrum::IsValidUtf8(path)) return HELIODRUM_SCAN_E_ARGUMENT;
        const std::wstring file = heliodrum::FromUtf8(path);
        // the scanner takes a missing list for an empty one; a host that
        // names a list wants to hear that it is not there
        if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, std::string("the list ") + path + " does not exist",
                                   error_text);
        std::vector<heliodrum::SPluginEntry> entries;
        size_t skipped = 0;
        std::string problem;
        if (!heliodrum::LoadList(file, entries, skipped, problem))
            return heliodrum::Fail(HELIODRUM_SCAN_E_FAILED, std::string("the list ") + path + " cannot be read: " + problem,
                                   error_text);
        heliodrum_list* opened = new heliodrum_list();
        opened->entries = std::move(entries);
        opened->skipped = skipped;
        *list = opened;
        return HELIODRUM_SCAN_OK;
    });
}

void HELIODRUM_SCAN_CALL heliodrum_list_close(heliodrum_list* list) {
    heliodrum::GuardedQuietly([&] { delete list; });
}

uint32_t HELIODRUM_SCAN_CALL heliodrum_list_count(const heliodrum_list* list) {
    return list ? Count(list->entries.size()) : 0;
}

uint32_t HELIODRUM_SCAN_CALL heliodrum_list_skipped(const heliodrum_list* list) {
    return list ? Count(list->skipped) : 0;
}

int32_t HELIODRUM_SCAN_CALL heliodrum_list_entry_json(const heliodrum_list* list, uint32_t index, char** json) {
    heliodrum::ClearOut(json);
    return Guarded(nullptr, [&] {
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
        const heliodrum::SPluginEntry& entry = list->entries[index];
        const nlohmann::json check = entry.check ? heliodrum::CheckToJson(*entry.check) : nlohmann::json(nullptr);
        return heliodrum::HandOut(check.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), json);
    });
}

}  // extern "C"
