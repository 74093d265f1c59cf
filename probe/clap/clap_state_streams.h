#pragma once
// The streams a plug-in's state travels through: an output stream that keeps
// what the plug-in writes in CStateBytes, and an input stream that hands such
// bytes back. The output stream takes no more than kLargestStateBytes: the
// write that would pass it fails (-1), as does every write after it, and the
// stream remembers that the state was too large.
#include <cstdint>

#include "probe/check/state_bytes.h"
#include "probe/clap/clap_interface.h"

class CClapStateWriter {
public:
    explicit CClapStateWriter(CStateBytes& bytes);
    CClapStateWriter(const CClapStateWriter&) = delete;
    CClapStateWriter& operator=(const CClapStateWriter&) = delete;

    const clap_ostream* Stream() const { return &m_stream; }
    // The plug-in offered more than kLargestStateBytes in all.
    bool TooLarge() const { return m_tooLarge; }
    // A write was refused for another reason: no memory, or no bytes behind
    // a size.
    bool Refused() const { return m_refused; }

private:
    static int64_t CLAP_ABI Write(const clap_ostream* stream, const void* buffer, uint64_t size);

    clap_ostream m_stream;
    CStateBytes& m_bytes;
    bool m_tooLarge = false;
    bool m_refused = false;
};

class CClapStateReader {
public:
    explicit CClapStateReader(const CStateBytes& bytes);
    CClapStateReader(const CClapStateReader&) = delete;
    CClapStateReader& operator=(const CClapStateReader&) = delete;

    const clap_istream* Stream() const { return &m_stream; }

private:
    static int64_t CLAP_ABI Read(const clap_istream* stream, void* buffer, uint64_t size);

    clap_istream m_stream;
    const CStateBytes& m_bytes;
    uint32_t m_position = 0;
};
