/*
 * Stands in for a COM scripting component: every dispatch call is turned into a text line in a
 * test-owned log, reads are answered from a test-owned map, and a shared counter tracks how many
 * instances are still alive. RecordingRegistration installs a factory for these objects under one
 * component name and restores the previous factory when it is destroyed; MissingComponent installs
 * an empty factory in its place. A component only borrows the log, the map and the counter, so the
 * registration that owns them must outlive every instance it made.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/automation/ComponentRegistry.h"
#include "tests/platform/automation/AutomationTestSupport.h"

// A component that writes every call it receives into a log ("Name=value" for a put,
// "Name(arguments)" otherwise) and answers reads only from `answers`.
class RecordingComponent final : public IDispatch {
  public:
    RecordingComponent(std::vector<std::string>& log,
                       const std::map<std::string, std::u16string>& answers, int& alive)
        : log(log), answers(answers), alive(alive) {
        // Counts live instances so tests can see that each one was released.
        ++alive;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!(iid == IID_IUnknown || iid == IID_IDispatch)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // COM requires a returned interface pointer to carry its own reference.
        AddRef();
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // The count is copied to a local first, because after delete this no member may be touched.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references;
        if (left == 0) {
            --alive;
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return E_NOTIMPL;
    }

    // Knows every name.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                            DISPID* ids) override {
        // Each UTF-16 unit is narrowed to a char, so only ASCII names keep their spelling.
        std::string name;
        for (const OLECHAR* unit = names[0]; *unit != 0; ++unit) {
            name += char(*unit);
        }
        // Ids follow first-seen order from 1: the first name asked for gets 1, the next new one 2,
        // and a name asked again gets its old id. Only the first of the names passed is handled.
        std::size_t slot = 0;
        while (slot < members.size() && members[slot] != name) {
            ++slot;
        }
        if (slot == members.size()) {
            members.push_back(name);
        }
        ids[0] = DISPID(slot + 1);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // at() throws for an id that was never handed out.
        const std::string& name = members.at(std::size_t(id - 1));
        std::string line = name + (flags == DISPATCH_PROPERTYPUT ? "=" : "(");
        // rgvarg holds the arguments last first, so walking the indexes downward writes them in
        // call order.
        for (UINT i = parameters->cArgs; i-- > 0;) {
            line += describe(parameters->rgvarg[i]) + (i > 0 ? "," : "");
        }
        log.push_back(flags == DISPATCH_PROPERTYPUT ? line : line + ")");
        // A put is only logged and nothing is stored, so a later read still comes from answers.
        if (flags == DISPATCH_PROPERTYPUT) {
            return S_OK;
        }
        auto answer = answers.find(name);
        // An unanswered read fails, which is how the tests make Execute yield no collection.
        if (answer == answers.end()) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // The caller receives the BSTR and is the one to free it.
        result->vt = VT_BSTR;
        // UTF-16 is char16_t here and wchar_t on Windows.
        result->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(answer->second.data()),
                                            UINT(answer->second.size()));
        return S_OK;
    }

  private:
    // Private so that an instance can end only through Release.
    ~RecordingComponent() = default;

    std::vector<std::string>& log;
    const std::map<std::string, std::u16string>& answers;
    int& alive;
    std::vector<std::string> members;
    // Starts at 1: the creator holds the first reference without calling AddRef.
    ULONG references = 1;
};

// Puts a recording component in place of "VBScript.RegExp" for its lifetime.
class RecordingRegistration {
  public:
    RecordingRegistration() {
        // The factory captures this, so the registration must stay at one address; the deleted
        // copy operations keep it from being copied.
        previous = registerComponent(u"VBScript.RegExp", [this]() -> IDispatch* {
            // Counts every component the factory was asked for, released or not.
            ++made;
            return new RecordingComponent(log, answers, alive);
        });
    }
    ~RecordingRegistration() { registerComponent(u"VBScript.RegExp", previous); }
    RecordingRegistration(const RecordingRegistration&) = delete;
    RecordingRegistration& operator=(const RecordingRegistration&) = delete;

    std::vector<std::string> log;
    std::map<std::string, std::u16string> answers;
    int made = 0;
    int alive = 0;

  private:
    ComponentFactory previous;
};

// Removes "VBScript.RegExp" for its lifetime, so that no component can be made.
class MissingComponent {
  public:
    // registerComponent hands back the factory it replaces, and the destructor puts that one back.
    MissingComponent() : previous(registerComponent(u"VBScript.RegExp", {})) {}
    ~MissingComponent() { registerComponent(u"VBScript.RegExp", previous); }
    MissingComponent(const MissingComponent&) = delete;
    MissingComponent& operator=(const MissingComponent&) = delete;

  private:
    ComponentFactory previous;
};
