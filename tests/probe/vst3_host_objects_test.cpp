// The objects a VST3 check hands a plug-in: the state stream with its bound,
// the messages and attribute lists the context makes, and a check's context
// that counts the calls it gets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "probe/check/state_bytes.h"
#include "probe/vst3/vst3_host_context.h"
#include "probe/vst3/vst3_host_message.h"
#include "probe/vst3/vst3_memory_stream.h"

namespace {

using namespace vst3;

std::string Contents(const CVst3MemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.Bytes()), stream.Size());
}

TEST(Vst3MemoryStream, WritesWhereItWasSoughtAndReadsBackWhatItHolds) {
    CVst3MemoryStream* stream = CVst3MemoryStream::NewWritable();
    ASSERT_NE(nullptr, stream);
    int32 done = -1;
    int64 at = -1;
    char text[] = "abcdef";
    EXPECT_EQ(kResultOk, stream->write(text, 6, &done));
    EXPECT_EQ(6, done);
    // back over what was written, then past the end: the gap reads as zeros
    EXPECT_EQ(kResultOk, stream->seek(2, IBStream::kIBSeekSet, &at));
    EXPECT_EQ(2, at);
    EXPECT_EQ(kResultOk, stream->write(text, 2, nullptr));
    EXPECT_EQ(kResultOk, stream->seek(2, IBStream::kIBSeekEnd, &at));
    EXPECT_EQ(8, at);
    EXPECT_EQ(kResultOk, stream->write(text, 1, nullptr));
    EXPECT_EQ(std::string("ababef\0\0a", 9), Contents(*stream));
    EXPECT_EQ(kResultOk, stream->tell(&at));
    EXPECT_EQ(9, at);
    EXPECT_NE(kResultOk, stream->seek(-10, IBStream::kIBSeekCur, &at)) << "before the start";
    EXPECT_EQ(kInvalidArgument, stream->seek(0, 7, &at));

    // as a reader sees it: its size, its bytes, nothing past the end
    void* sizeable = nullptr;
    ASSERT_EQ(kResultOk, stream->queryInterface(kISizeableStreamIid.bytes, &sizeable));
    int64 size = 0;
    EXPECT_EQ(kResultOk, static_cast<ISizeableStream*>(sizeable)->getStreamSize(size));
    EXPECT_EQ(9, size);
    static_cast<ISizeableStream*>(sizeable)->release();
    char read[16] = {};
    EXPECT_EQ(kResultOk, stream->seek(6, IBStream::kIBSeekSet, nullptr));
    EXPECT_EQ(kResultOk, stream->read(read, 16, &done));
    EXPECT_EQ(3, done);
    EXPECT_EQ(kResultOk, stream->read(read, 16, &done));
    EXPECT_EQ(0, done);
    EXPECT_FALSE(stream->Overflowed());
    stream->release();
}

TEST(Vst3MemoryStream, RefusesWholeAnyWriteBeyondTheBoundAndRemembersIt) {
    CVst3MemoryStream* stream = CVst3MemoryStream::NewWritable();
    ASSERT_NE(nullptr, stream);
    char bytes[8] = "1234567";
    ASSERT_EQ(kResultOk, stream->write(bytes, 4, nullptr));
    ASSERT_EQ(kResultOk, stream->seek(kLargestStateBytes - 4, IBStream::kIBSeekSet, nullptr));
    int32 done = -1;
    EXPECT_EQ(kResultFalse, stream->write(bytes, 8, &done));
    EXPECT_EQ(0, done);
    EXPECT_TRUE(stream->Overflowed());
    EXPECT_EQ("1234", Contents(*stream)) << "nothing of the refused write";
    EXPECT_EQ(kResultFalse, stream->setStreamSize(int64{kLargestStateBytes} + 1));
    stream->release();

    // a reader holds a copy and takes no writes
    const uint8_t state[3] = {1, 2, 3};
    CVst3MemoryStream* reader = CVst3MemoryStream::NewReadable(state, 3);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(kResultFalse, reader->write(bytes, 1, &done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(3u, reader->Size());
    reader->release();
}

template <typename TInterface>
TInterface* Made(const STuid& cid, const STuid& iid) {
    TUID classId, interfaceId;
    CopyTuid(classId, cid);
    CopyTuid(interfaceId, iid);
    void* object = nullptr;
    EXPECT_EQ(kResultOk, CreateVst3HostObject(classId, interfaceId, &object));
    return static_cast<TInterface*>(object);
}

TEST(Vst3HostMessage, AMessageCarriesItsIdAndValuesWithinTheirBounds) {
    auto* message = Made<IMessage>(kIMessageIid, kIMessageIid);
    ASSERT_NE(nullptr, message);
    message->setMessageID("parameters");
    EXPECT_STREQ("parameters", message->getMessageID());
    IAttributeList* list = message->getAttributes();
    ASSERT_NE(nullptr, list);

    int64 integer = 0;
    double real = 0;
    EXPECT_EQ(kResultOk, list->setInt("count", 3));
    EXPECT_EQ(kResultOk, list->getInt("count", integer));
    EXPECT_EQ(3, integer);
    EXPECT_EQ(kResultFalse, list->getFloat("count", real)) << "stored as an integer";
    EXPECT_EQ(kResultOk, list->setFloat("count", 0.5)) << "a value may change its kind";
    EXPECT_EQ(kResultOk, list->getFloat("count", real));
    EXPECT_EQ(0.5, real);

    // a text is cut to the room given, terminated
    EXPECT_EQ(kResultOk, list->setString("name", u"Gate"));
    char16 text[3];
    EXPECT_EQ(kResultOk, list->getString("name", text, sizeof(text)));
    EXPECT_EQ(std::u16string(u"Ga"), std::u16string(text));

    const unsigned char blob[] = {0, 1, 2};
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_EQ(kResultOk, list->setBinary("blob", blob, 3));
    EXPECT_EQ(kResultOk, list->getBinary("blob", data, size));
    ASSERT_EQ(3u, size);
    EXPECT_EQ(0, std::memcmp(blob, data, 3));

    // an id longer than the bound is refused, not cut
    const std::string longId(kLongestAttributeId + 1, 'x');
    EXPECT_EQ(kResultFalse, list->setInt(longId.c_str(), 1));
    EXPECT_EQ(kResultFalse, list->getInt(longId.substr(0, kLongestAttributeId).c_str(), integer));
    message->release();

    IAttributeList* alone = Made<IAttributeList>(kIAttributeListIid, kIAttributeListIid);
    EXPECT_NE(nullptr, alone);
    if (alone) alone->release();
    TUID other;
    CopyTuid(other, kIPlugViewIid);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(kNoInterface, CreateVst3HostObject(other, other, &object));
    EXPECT_EQ(nullptr, object);
}

TEST(Vst3HostContext, ACheckContextCountsItsCallsAndMakesMessages) {
    std::atomic<int32_t> calls{0};
    CVst3HostContext context(&calls, true);
    FUnknown* unknown = context.Unknown();
    void* answer = nullptr;
    ASSERT_EQ(kResultOk, unknown->queryInterface(kIHostApplicationIid.bytes, &answer));
    auto* host = static_cast<IHostApplication*>(answer);
    String128 name;
    EXPECT_EQ(kResultOk, host->getName(name));
    // reference counting is not counted: a plug-in lets go late as a matter of course
    host->addRef();
    host->release();
    host->release();
    TUID cid, iid;
    CopyTuid(cid, kIMessageIid);
    CopyTuid(iid, kIMessageIid);
    void* made = nullptr;
    EXPECT_EQ(kResultOk, host->createInstance(cid, iid, &made));
    ASSERT_NE(nullptr, made);
    static_cast<IMessage*>(made)->release();
    EXPECT_EQ(3, calls.load());
}

}  // namespace
