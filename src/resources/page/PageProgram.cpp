// The page program's statements, pass by pass, from the generators and global values of a page.
#include "resources/page/PageProgram.h"

#include "resources/GlobalValue.h"
#include "resources/page/Generator.h"
#include "runtime/CaseFold.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"

namespace varno {
TGenIterator::TGenIterator(std::int32_t pageHash) {
    // Subtracting the build-time hash leaves $_hashCode at 0 while the page file's hash code is
    // unchanged; the parentheses keep a negative hash a valid operand, e.g. -5 gives
    // "getPageHashCode()-(-5)".
    m_program.Add("$_hashCode=getPageHashCode()-(" + std::to_string(pageHash) + ");");
    // Earlier processes are killed only outside design mode, while $chars is emptied in both
    // modes.
    m_program.Add("if (!$_design_mode) { for (p in $procs) p.kill();} $chars.clear();");
}

void TGenIterator::Visit(TResource& node) {
    // Pass 0 creates; any other pass value initializes.
    if (m_pass == 0) create(node);
    else initialize(node);
}

void TGenIterator::create(TResource& node) {
    if (auto* global = dynamic_cast<TGlobalValue*>(&node)) {
        // A global value with an empty value text emits no statement.
        if (!global->ValueText().empty()) m_program.Add(global->Name() + "=" + global->ValueText() + ";");
        return;
    }
    auto* generator = dynamic_cast<TGenerator*>(&node);
    if (generator == nullptr) return;
    TRTTI* cls = FindClass(generator->ClassName());
    // A missing class is reported, and its generator emits no creation statement.
    if (cls == nullptr) {
        ReportError(generator->Name() + GetMsg(": Class") + generator->ClassName() +
                        GetMsg(" does not exist. Cannot create."),
                    true);
        return;
    }
    if (!cls->Compiled()) {
        Log(cls->Name() + " has not compiled yet. Cannot create Object.");
        return;
    }
    m_program.Add(generator->Name() + "=new " + generator->ClassName() + "();");
}

void TGenIterator::initialize(TResource& node) {
    auto* generator = dynamic_cast<TGenerator*>(&node);
    if (generator == nullptr) return;
    TRTTI* cls = FindClass(generator->ClassName());
    // No report here, because pass 0 has already reported the missing class.
    if (cls == nullptr) return;
    const std::string& name = generator->Name();
    for (const std::string& entry : generator->Insts()) {
        // Instance entries naming members the class lacks are dropped without a message.
        if (!ClassHasMember(*cls, EntryName(entry))) continue;
        m_program.Add(name + "." + std::string(EntryName(entry)) + "=" + std::string(EntryValue(entry)) + ";");
    }
    m_program.Add(name + ".setGenerator( getResource(\"" + FullName(*generator) + "\").getTObject() );");
    m_program.Add(name + ".onGenerate();");
    const TResource* parent = generator->Parent();
    // Only generators whose direct parent is usr.gen are placed; deeper generators are created and
    // initialized but not shown.
    if (parent != nullptr && SameText(FullName(*parent), "usr.gen")) {
        m_program.Add("if ($_design_mode==0) { appear(" + name + "); }" + "else $chars.add(" + name + ");");
        m_program.Add("_n_refresh();");
    }
}

std::string BuildPageProgram(TResource& page, std::int32_t pageHash) {
    TGenIterator builder(pageHash);
    // Two full walks put every creation statement before every initialization, so an
    // initialization may name an object that comes later in tree order.
    builder.SetPass(0);
    page.ForEach(builder);
    builder.SetPass(1);
    page.ForEach(builder);
    return builder.Program().Text();
}

}  // namespace varno
