// TGenIterator: the builder of the page program, the generated class that makes and places a page's objects.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/MultiEvaluator.h"
#include "runtime/Resource.h"

namespace varno {

// Walks a page tree twice. Pass 0 creates: one "NAME=new CLASS();" per generator whose
// class is there and compiled (a missing class is reported, an uncompiled one logged) and
// one "NAME=VALUE;" per global value with a value text. Pass 1 initializes each generator
// whose class exists: its inst_ fields the class has, setGenerator, onGenerate, and for a
// generator of usr.gen the appear (or, in design mode, $chars.add) and _n_refresh.
class TGenIterator final : public TResourceIterator {
public:
    // The program starts with the hash statement (pageHash: the page file's hash code
    // when the program was built) and the statement that ends the previous page's
    // processes and empties $chars.
    explicit TGenIterator(std::int32_t pageHash);
    void Visit(TResource& node) override;
    void SetPass(int pass) { m_pass = pass; }
    const TMultiEvaluator& Program() const { return m_program; }

private:
    void create(TResource& node);
    void initialize(TResource& node);

    TMultiEvaluator m_program;
    int m_pass = 0;
};

// The text of the page program for the tree below page (usr): both passes.
std::string BuildPageProgram(TResource& page, std::int32_t pageHash);

}  // namespace varno
