#include "platform/window/gtk/flash/FlashPlayer.h"

namespace {

std::vector<std::string>& variablesSet() {
    static std::vector<std::string> names;
    return names;
}

// JavaScriptCore reads its options from each web process's environment. Ruffle's start-up
// runs a great deal of WebAssembly once; optimising it with the top tier holds the one
// compiler thread for seconds before the first frame. Only code that stays hot gets there.
// Without SIMD, Ruffle takes its plain build: WebKit's WebAssembly interpreter compiles each
// SIMD function with its baseline compiler, at once, at its first call.
struct EngineSetting {
    const char* name;
    const char* value;
};
constexpr EngineSetting engineSettings[] = {
    {"JSC_thresholdForOMGOptimizeAfterWarmUp", "2000000"},
    {"JSC_thresholdForOMGOptimizeSoon", "20000"},
    {"JSC_useWasmSIMD", "0"},
};

} // namespace

void flashSetForWebKit(const char* name, const char* value) {
    if (g_getenv(name))
        return;
    g_setenv(name, value, TRUE);
    variablesSet().emplace_back(name);
}

const std::vector<std::string>& flashVariablesForWebKit() {
    return variablesSet();
}

void flashPrepareEnvironment() {
    for (const EngineSetting& setting : engineSettings)
        flashSetForWebKit(setting.name, setting.value);
    flashPrepareMemoryEnvironment();
}
