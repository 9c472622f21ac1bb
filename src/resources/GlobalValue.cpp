// Global-variable and parameter nodes: initialization statements and the lines they write.
#include "resources/GlobalValue.h"

#include "base/Error.h"

#include "resources/ResourceTree.h"
#include "resources/TagText.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/Symbols.h"
#include "runtime/ValueOps.h"

namespace varno {

// The cell starts as the unset value carrying the interned variable name, so the variable is named
// before any initialization pass assigns it.
TGlobalValue::TGlobalValue(std::string name, std::string src, std::string valueText)
    : TResource(std::move(name), std::move(src)), m_valueText(std::move(valueText)) {
    m_value = TValue::Unset(Intern(Name()));
}

TGlobalValue::~TGlobalValue() {
    try {
        // Releases whatever the cell holds when the node goes away; SetNull can raise EVarno here.
        SetNull(m_value);
    } catch (const EVarno& e) {
        Log(e.what());  // a broken count is reported, never thrown out of a destructor
    }
}

void TGlobalValue::InitStep(TInitContext& context) {
    // For a global x with value text 5, each pass evaluates "x=5;"; the text is spliced in
    // unchanged, so it must form a valid statement.
    ++context.Done;
    if (!m_valueText.empty()) EvaluateScript(Name() + "=" + m_valueText + ";");
}

void TGlobalValue::WriteTo(TLines& lines, const std::string& indent) {
    // Cleared first, so a missing cell or one holding neither an integer nor a string saves as
    // empty text; the written text also replaces the stored statement text used by later passes.
    m_valueText.clear();
    if (const TValue* cell = GlobalCell(Name())) {
        if (cell->tag == tvInt) {
            // A cell holding 42 is saved as 42.
            m_valueText = std::to_string(cell->asInt());
        } else if (IsStringValue(*cell)) {
            // The string's characters go between quotes as they are.
            m_valueText = "\"" + StringText(AsObject(*cell)) + "\"";
        }
    }
    lines.push_back(GlobalValueLine(indent, Name(), m_valueText));
}

void TGlobalValue::ForgetValues() {
    TResource::ForgetValues();
    m_value = TValue::Null();
}

void TGlobalValue::DropScriptValues() {
    TResource::DropScriptValues();
    // Only object and native values are dropped; an integer or string stays in the cell.
    if (m_value.tag == tvObject || m_value.tag == tvNative) m_value = TValue::Null();
}

void TGlobalValue::MarkValues(ICollector& collector) {
    TResource::MarkValues(collector);
    // Marking the cell keeps whatever it holds reachable for the collector.
    collector.markValue(m_value);
}

void TfParam::WriteTo(TLines& lines, const std::string& indent) {
    // Unlike TGlobalValue, this writes the stored text, not a live value.
    lines.push_back(ParamLine(indent, Name(), m_valueText));
}

}  // namespace varno
