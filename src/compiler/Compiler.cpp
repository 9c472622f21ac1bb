// Compiling one class: scan, drop comments, parse, generate, report.
#include "compiler/Compiler.h"

#include <exception>
#include <memory>

#include "compiler/CompilerHost.h"
#include "compiler/Context.h"
#include "compiler/Generators.h"
#include "compiler/Relink.h"
#include "front/ScriptGrammar.h"
#include "front/ScriptNodes.h"
#include "runtime/Log.h"
#include "runtime/Messages.h"
#include "runtime/RTTI.h"

namespace varno {

bool TCompilerHost::compileSource(TRTTI& cls, std::string_view text, bool report) {
    // Passes CompileClass's result through, so true means the compile failed.
    return CompileClass(cls, text, report);
}

void TCompilerHost::compileClass(TRTTI&) {}

void TCompilerHost::relink(TCompiledInfo& code, TRTTI& cls) { Relink(code, cls); }

void InstallCompiler() {
    InstallStatementGenerators();
    InstallExpressionGenerators();
    InstallChainGenerators();
    TKernel& kernel = Kernel();
    // The generators are installed before the kernel gets its compiler, so no compile can run
    // without them.
    kernel.setCompiler(&kernel.part<TCompilerHost>());
}

std::optional<TCompileDiagnostic> CompileSource(TRTTI& cls, std::string_view source, TResource* root) {
    TYup& yup = ScriptYup();
    const std::unique_ptr<TLexList> tokens = yup.Lex(source);
    // tokens must outlive tree and is still read after the parse, for errorOffset and source.
    DropComments(*tokens);
    std::unique_ptr<TResultList> tree = yup.Parse(*tokens);
    // Any parse result that is not a G_Program, including none, counts as a syntax error.
    auto* program = dynamic_cast<G_Program*>(tree.get());
    if (program == nullptr) {
        // On both paths the tree is released before TYup::EndParse is called.
        tree.reset();
        TYup::EndParse();
        cls.SetCompileFailed(true);
        return TCompileDiagnostic{TDiagnosticKind::Syntax, tokens->errorOffset(), GetMsg("Syntax Error")};
    }

    TContext context;
    context.Root = root;
    context.CurClass = &cls;
    context.Source = tokens->source();
    // Clears any earlier failure mark before generating, so a reused class starts unmarked.
    cls.SetCompileFailed(false);
    std::optional<TCompileDiagnostic> diagnostic;
    try {
        program->Generate(context);
    } catch (const std::exception& e) {
        cls.SetCompileFailed(true);
        diagnostic = TCompileDiagnostic{TDiagnosticKind::Compile, context.SrcPos, e.what()};
    }
    tree.reset();
    TYup::EndParse();
    return diagnostic;
}

std::optional<TCompileDiagnostic> CheckClassSource(const std::string& className, std::string_view source,
                                                   TResource* root) {
    // The throw-away class is destroyed on return. Its source name is className plus ".varno", so
    // "Foo" gives "Foo.varno".
    const auto cls = std::make_unique<TRTTI>(className, className + ".varno");
    std::optional<TCompileDiagnostic> diagnostic = CompileSource(*cls, source, root);
    // No diagnostic but no compiled class means the superclass is still pending. For class Foo
    // this yields "Foo:" followed by the superclass's full name and the message-table text " is
    // not compiled."
    if (!diagnostic && !cls->Compiled()) {
        const TRTTI* super = cls->SuperClass();
        diagnostic = TCompileDiagnostic{TDiagnosticKind::Compile, 0,
                                        className + ":" + (super != nullptr ? FullName(*super) : std::string()) +
                                            GetMsg(" is not compiled.")};
    }
    return diagnostic;
}

bool CompileClass(TRTTI& cls, std::string_view source, bool report) {
    const std::optional<TCompileDiagnostic> diagnostic = CompileSource(cls, source, RootResource());
    // No diagnostic means no failure, so false is returned even when the class is still pending.
    if (!diagnostic) return false;
    if (report) {
        const std::string text =
            diagnostic->kind == TDiagnosticKind::Syntax ? diagnostic->message + cls.Src() : diagnostic->message;
        ReportSourceError(text, cls.Src(), diagnostic->offset, true);
    }
    return true;
}

}  // namespace varno
