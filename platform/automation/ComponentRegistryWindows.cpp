#include "platform/automation/ComponentRegistry.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Windows keeps its components in the registry. A factory registered here stands in for a
// component the system knows, for this process and this thread's apartment only: a class
// object registered with CoRegisterClassObject answers CoCreateInstance for the component's
// CLSID before the system's own server does. While it stands in, COM stays initialised on the
// thread (a registration ends with its apartment); putting the system's own factory back
// revokes it and ends that initialisation, so COM is as balanced as before.

namespace {

// Answers CoCreateInstance for one CLSID with the factory registered at the moment; it lives
// as long as the process.
class ClassObject final : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!(iid == IID_IUnknown || iid == IID_IClassFactory)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        ComponentFactory current;
        {
            std::lock_guard guard(lock);
            current = factory;
        }
        if (!current) {
            return REGDB_E_CLASSNOTREG;
        }
        IDispatch* created = current();
        if (created == nullptr) {
            return E_OUTOFMEMORY;
        }
        HRESULT result = created->QueryInterface(iid, object);
        created->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    std::mutex lock;
    ComponentFactory factory;
};

// The system's own component, made through the class object its server gave before ours
// was registered; a type of its own, so that putting it back can be recognised.
struct SystemComponent {
    IClassFactory* system;
    IDispatch* operator()() const {
        IDispatch* object = nullptr;
        system->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
        return object;
    }
};

struct Replacement {
    std::wstring progId;
    ClassObject* object;
    DWORD cookie;
    IClassFactory* system;
};

} // namespace

ComponentFactory registerComponent(std::u16string_view progId, ComponentFactory factory) {
    static std::mutex lock;
    static std::vector<Replacement> replacements;
    std::lock_guard guard(lock);
    std::wstring name(progId.begin(), progId.end());
    for (wchar_t& unit : name) {
        unit = unit >= L'A' && unit <= L'Z' ? wchar_t(unit - L'A' + L'a') : unit;
    }
    auto replacement = replacements.begin();
    while (replacement != replacements.end() && replacement->progId != name) {
        ++replacement;
    }
    const bool systemOwn = factory.target<SystemComponent>() != nullptr;
    if (replacement == replacements.end()) {
        if (systemOwn) {
            return factory; // already the system's
        }
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CLSID clsid{};
        IClassFactory* system = nullptr;
        if (FAILED(CLSIDFromProgID(name.c_str(), &clsid)) ||
            FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                    reinterpret_cast<void**>(&system)))) {
            CoUninitialize();
            return {};
        }
        auto* object = new ClassObject;
        object->factory = SystemComponent{system};
        DWORD cookie = 0;
        if (FAILED(CoRegisterClassObject(clsid, object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                         &cookie))) {
            delete object;
            system->Release();
            CoUninitialize();
            return {};
        }
        replacement = replacements.insert(replacements.end(), {name, object, cookie, system});
    }
    ComponentFactory previous;
    {
        std::lock_guard objectGuard(replacement->object->lock);
        previous = std::exchange(replacement->object->factory, std::move(factory));
    }
    if (systemOwn) {
        CoRevokeClassObject(replacement->cookie);
        delete replacement->object;
        replacement->system->Release();
        replacements.erase(replacement);
        CoUninitialize();
    }
    return previous;
}
