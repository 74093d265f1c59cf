#include "probe/clap/clap_host_ledger.h"

void CClapHostLedger::InstanceCreated() {
    m_instances.fetch_add(1);
    m_hadInstance.store(true);
}

void CClapHostLedger::InstanceDestroyed() { m_instances.fetch_sub(1); }

void CClapHostLedger::CountCall() {
    if (!m_hadInstance.load() || m_instances.load() > 0) return;
    // a thread calling for hours must not wrap the count round to none
    int32_t calls = m_callsAfterLast.load();
    while (calls < INT32_MAX && !m_callsAfterLast.compare_exchange_weak(calls, calls + 1)) {
    }
}
