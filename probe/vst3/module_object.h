#pragma once
// One reference on an object a VST3 module handed out, returned when the
// holder goes; releasing it runs plug-in code, so it goes through
// CallPluginCode like every other call.
#include "probe/plugin_call.h"

template <typename TInterface>
class CModuleObject {
public:
    CModuleObject() = default;
    ~CModuleObject() { Reset(); }
    CModuleObject(const CModuleObject&) = delete;
    CModuleObject& operator=(const CModuleObject&) = delete;

    TInterface* Get() const { return m_object; }
    TInterface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Takes over the reference an out-parameter brought.
    void Take(void* object) {
        Reset();
        m_object = static_cast<TInterface*>(object);
    }
    void Reset() {
        if (!m_object) return;
        TInterface* object = m_object;
        m_object = nullptr;
        CallPluginCode([object] { object->release(); });
    }

private:
    TInterface* m_object = nullptr;
};
