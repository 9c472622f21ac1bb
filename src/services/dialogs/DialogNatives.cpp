// The dialog natives: they open the modeless dialogs and read their statuses and texts.
#include "services/dialogs/DialogNatives.h"

#include <optional>

#include "runtime/NativeRegistry.h"
#include "runtime/natives/NativeSupport.h"
#include "services/dialogs/Dialogs.h"

namespace varno {
namespace {

// The text of argument i when it was given and is not null.
std::optional<std::string> GivenText(const TNativeCall& call, std::int32_t i) {
    // An absent argument and an explicit null both give nullopt, so the caller can tell "leave as
    // is" apart from an empty text.
    if (!call.has(i) || call.arg(i).tag == tvNull) return std::nullopt;
    return ToText(call.arg(i));
}

void NativeInputOpen(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    const auto caption = GivenText(call, 1);
    const auto label = GivenText(call, 2);
    const auto text = GivenText(call, 3);
    // Each optional is passed as a pointer to its text or as null. openInput keeps the current
    // value for a null pointer, so _n_open(null, "x") changes only the label.
    Dialogs().openInput(caption ? &*caption : nullptr, label ? &*label : nullptr, text ? &*text : nullptr);
}

void NativeInputStatus(TValue* slot, std::int32_t n, std::int32_t) {
    // Opening never blocks, so scripts poll this status to learn when and how the box closed.
    TNativeCall(slot, n).setInt(Dialogs().input().status);
}

void NativeInputText(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall(slot, n).setString(Dialogs().input().text);
}

void NativeSelectOpen(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    // With fewer than six arguments nothing opens. Arguments 1 and 2 are the message and the
    // caption, and 3 to 6 are the button texts; a text of "null" hides button 3 or 4.
    if (!call.has(6)) return;
    const std::array<std::string, 4> texts{ToText(call.arg(3)), ToText(call.arg(4)), ToText(call.arg(5)),
                                           ToText(call.arg(6))};
    Dialogs().openSelect(ToText(call.arg(1)), ToText(call.arg(2)), texts);
}

void NativeSelectStatus(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall(slot, n).setInt(Dialogs().select().status);
}

void NativeEdit(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(6)) return;
    TFormFlatEdit placement;
    placement.x = ToInt(call.arg(1));
    placement.y = ToInt(call.arg(2));
    placement.width = ToInt(call.arg(3));
    placement.height = ToInt(call.arg(4));
    placement.fontName = ToText(call.arg(5));
    placement.fontSize = ToInt(call.arg(6));
    // Only the value 1 selects the single-line box; any other value, or no seventh argument, gives
    // the multi-line box.
    placement.singleLine = call.has(7) && ToInt(call.arg(7)) == 1;
    Dialogs().openEditor(placement);
}

void NativeIsEditing(TValue* slot, std::int32_t n, std::int32_t) {
    TNativeCall(slot, n).setInt(Dialogs().editor().editing ? 1 : 0);
}

void NativeEditorText(TValue* slot, std::int32_t n, std::int32_t) {
    const TFormFlatEdit& editor = Dialogs().editor();
    // Reads the box chosen by the last _n_edit.
    TNativeCall(slot, n).setString(editor.singleLine ? editor.singleText : editor.multiText);
}

void NativeEditorSetText(TValue* slot, std::int32_t n, std::int32_t) {
    const TNativeCall call(slot, n);
    if (!call.has(1)) return;
    TFormFlatEdit& editor = Dialogs().editor();
    // Both boxes get the text, so either layout shows it; openEditor carries these texts over when
    // it replaces the placement.
    editor.singleText = editor.multiText = ToText(call.arg(1));
}

}  // namespace

// _n_open and _n_getStatus are bound separately under InputBox and SelectBox, each to its own
// dialog.
void RegisterDialogNatives(TNativeRegistry& natives) {
    constexpr std::string_view kInputBox = "InputBox";
    natives.add(kInputBox, "_n_open", NativeInputOpen);
    natives.add(kInputBox, "_n_getStatus", NativeInputStatus);
    natives.add(kInputBox, "_n_getText", NativeInputText);
    constexpr std::string_view kSelectBox = "SelectBox";
    natives.add(kSelectBox, "_n_open", NativeSelectOpen);
    natives.add(kSelectBox, "_n_getStatus", NativeSelectStatus);
    constexpr std::string_view kEditor = "classes.util.TextEditor";
    natives.add(kEditor, "_n_edit", NativeEdit);
    natives.add(kEditor, "_n_isEditing", NativeIsEditing);
    natives.add(kEditor, "_n_getText", NativeEditorText);
    natives.add(kEditor, "_n_setText", NativeEditorSetText);
}

}  // namespace varno
