/*
 * Reads an ARA factory record's API generations and texts into a CAraFactoryInfo, reading only
 * fields that lie within the structSize the record claims, and refuses a record too small to hold
 * its own id.
 */
#include "probe/browse/ara_factory.h"

#include <cstddef>
#include <cstdint>

#include "toolkit/format.h"
#include "toolkit/text_conversion.h"

namespace {

// Whether the record the plug-in claims reaches past `end`.
bool Reaches(size_t claimed, size_t end) { return claimed >= end; }

// A text is read only when the claimed size covers its whole pointer; a null pointer also yields
// an empty text.
CWideString TextIfReached(size_t claimed, size_t end, const char* text) {
    return Reaches(claimed, end) && text ? Utf8ToWide(text) : CWideString::From(L"");
}

}  // namespace

bool ReadAraFactory(const void* factory, CAraFactoryInfo& info, CWideString& problem) {
    if (!factory) {
        problem = CWideString::From(L"its ARA factory is missing (null)");
        return false;
    }
    const auto* head = static_cast<const SAraFactoryHead*>(factory);
    const size_t claimed = head->structSize;
    // On x64 factoryID lies at offset 16, so a claimed size under 24 is refused; the generations
    // before it are then covered too.
    if (!Reaches(claimed, offsetof(SAraFactoryHead, factoryID) + sizeof(head->factoryID))) {
        problem = Format(L"its ARA factory claims a size of %i bytes, too small to name itself",
                         static_cast<long long>(claimed));
        return false;
    }
    info.lowestGeneration = head->lowestSupportedApiGeneration;
    info.highestGeneration = head->highestSupportedApiGeneration;
    info.factoryId = TextIfReached(claimed, offsetof(SAraFactoryHead, factoryID) + sizeof(char*), head->factoryID);
    // With a claimed size of 48 on x64, the name at offset 40 is read, while the vendor at offset
    // 48 and everything after it stay empty.
    info.name = TextIfReached(claimed, offsetof(SAraFactoryHead, plugInName) + sizeof(char*), head->plugInName);
    info.vendor =
        TextIfReached(claimed, offsetof(SAraFactoryHead, manufacturerName) + sizeof(char*), head->manufacturerName);
    info.url = TextIfReached(claimed, offsetof(SAraFactoryHead, informationURL) + sizeof(char*), head->informationURL);
    info.version = TextIfReached(claimed, offsetof(SAraFactoryHead, version) + sizeof(char*), head->version);
    return true;
}
