// TGenerator: the resource made from a generator tag, describing one object a page places.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Resource.h"

namespace varno {

class TRTTI;
class TSGML;

// What a generator has done so far.
enum class TGenState : std::uint8_t { Create = 0, Created = 1, ClassMissing = 2, Failed = 3, Done = 4 };

// Name is the global variable ("$player") that receives the object, ClassName the dotted
// name of its class. Consts are the constructor arguments by parameter name and Insts the
// initial field values, each an entry "NAME=VALUE" whose value is script source text,
// pasted into generated statements as it stands.
class TGenerator final : public TResource {
public:
    TGenerator(const TSGML& element, std::string name, std::string src);
    ~TGenerator() override;
    const char* hostClassName() const override { return "TGenerator"; }

    const std::string& ClassName() const { return m_className; }
    const std::vector<std::string>& Consts() const { return m_consts; }
    const std::vector<std::string>& Insts() const { return m_insts; }
    TGenState State() const { return m_state; }
    void SetState(TGenState state) { m_state = state; }

    // The value of entry name in Insts (Consts), "" when there is none.
    std::string Inst(std::string_view name) const;
    std::string Const(std::string_view name) const;
    // Removes the entry name (its first one) from Insts and, when text is not empty,
    // appends name + "=" + text: an empty text removes the attribute.
    void SetInstAttr(std::string_view name, std::string_view text);

    // Create (makes the object through its constructor), then initialize (sets the fields,
    // setGenerator, onGenerate). Counts Done, Pending or Failed.
    void InitStep(TInitContext& context) override;
    // Lets the object store its state first (onSaveToGen), then writes the generator line.
    void WriteTo(TLines& lines, const std::string& indent) override;

private:
    void create();
    void initialize();

    std::string m_className;
    std::vector<std::string> m_consts;
    std::vector<std::string> m_insts;
    TGenState m_state = TGenState::Create;
};

// The name part (before the first "=") and the value part of an attribute entry.
std::string_view EntryName(std::string_view entry);
std::string_view EntryValue(std::string_view entry);

// True when cls (or a superclass) has the member variable name.
bool ClassHasMember(const TRTTI& cls, std::string_view name);

// Makes the tag table read <generator> as a TGenerator, for the current kernel context.
void InstallGeneratorResources();

}  // namespace varno
