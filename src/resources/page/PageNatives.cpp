// Natives of pages, generators and the project manager, registered next to their routines.
#include "resources/page/PageNatives.h"

#include <filesystem>

#include "base/Path.h"
#include "resources/PageHash.h"
#include "resources/page/Generator.h"
#include "resources/page/Page.h"
#include "resources/page/PageState.h"
#include "resources/project/PrjManager.h"
#include "runtime/Kernel.h"
#include "runtime/Messages.h"
#include "runtime/NativeContract.h"
#include "runtime/NativeRegistry.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/RuntimeError.h"
#include "runtime/String.h"
#include "runtime/ValueOps.h"
#include "runtime/natives/ScriptRandom.h"

namespace varno {
namespace {

constexpr const char* kObject = "classes.lang.Object";

// getPageHashCode(): the hash code of the current page file, 0 without one.
void NativeGetPageHashCode(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    const std::string& page = PageState().currentPageFile;
    std::error_code error;
    if (page.empty() || !std::filesystem::is_regular_file(HostPath(page), error)) {
        call.setInt(0);
        return;
    }
    std::uint32_t state = ScriptRandom().state();
    const std::int32_t hash = PageHashCode(page, state);
    ScriptRandom().setState(state);
    call.setInt(hash);
}

// The source text that gives value back when pasted into a generated statement.
std::string SourceTextOf(const TValue& value) {
    if (value.tag == tvUnset) return {};
    if (const TfObject* object = ObjectOf(value)) {
        if (IsStringObject(object)) return "\"" + StringText(object) + "\"";
        return "objectFromID(" + std::to_string(object->id()) + ")";
    }
    return ToText(value);
}

// _n_setGenAttr(generator, name, value): the generator's instance attribute name becomes
// the source text of value; an empty text removes it.
void NativeSetGenAttr(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(3)) return;
    auto* generator = NativeOf<TGenerator>(call.arg(1));
    if (generator == nullptr) throw ERuntimeError(GetMsg("invalid generator at setGenAttr"));
    generator->SetInstAttr(ToText(call.arg(2)), SourceTextOf(call.arg(3)));
}

// _n_refresh(): one periodic update of the sound (the page program calls it after each
// object it placed, so that long page builds keep the music going).
void NativeRefresh(TValue*, std::int32_t, std::int32_t) {
    if (ISoundFeed* sound = Kernel().host().sound) sound->feed();
}

// generate(): builds and runs the page program.
void NativeGenerate(TValue*, std::int32_t, std::int32_t) { GeneratePage(); }

// Page._n_open(path): the page changes to path at the end of the current frame.
void NativePageOpen(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    PrjManager().RequestPage(ToText(call.arg(1)), PageState().designMode);
}

void NativeCurrentPageName(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall(slot, n).setString(PrjManager().CurrentPageName());
}

void NativeProjectOnSet(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(2)) return;
    PrjManager().SetParam(ToText(call.arg(1)), ToText(call.arg(2)));
}

void NativeProjectOnGet(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall call(slot, n);
    if (!call.has(1)) return;
    call.setString(PrjManager().GetParam(ToText(call.arg(1))));
}

}  // namespace

void RegisterPageNatives(TNativeRegistry& natives) {
    natives.add(kObject, "getPageHashCode", NativeGetPageHashCode);
    natives.add(kObject, "_n_setGenAttr", NativeSetGenAttr);
    natives.add(kObject, "_n_refresh", NativeRefresh);
    natives.add("Page", "_n_open", NativePageOpen);
    natives.add("ProjectManager", "_n_currentPageName", NativeCurrentPageName);
    natives.add("ProjectManager", "_n_onSet", NativeProjectOnSet);
    natives.add("ProjectManager", "_n_onGet", NativeProjectOnGet);
}

void BindPageGeneration() {
    if (TRTTI* boot = FindClass("classes.lang.Boot")) BindNative(*boot, "generate", NativeGenerate);
}

}  // namespace varno
