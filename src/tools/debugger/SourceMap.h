// Source lines of script classes: which line an instruction belongs to, and which statement begins on a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varno {

class TCompiledInfo;
class TFunction;
class TRTTI;

// Every code block of a class: its own code first, then each byte-code method it declares.
std::vector<const TCompiledInfo*> ClassCodeBlocks(const TRTTI& cls);

// The text of the class's source file; empty when it has none, cannot be read, is no
// regular file or is larger than a source can be.
std::string ClassSource(const TRTTI& cls);

// Whether file (as a person typed it: a path, or only a file name) names the class's
// source file.
bool SameSourceFile(std::string_view file, const TRTTI& cls);

// The source offset of the statement the instruction at pc belongs to: the last source
// point at or before pc in code; -1 when there is none.
std::int32_t SourceOffsetAt(const TCompiledInfo& code, const std::uint32_t* pc);

// Whether a source point lies exactly at pc (the instruction begins a statement).
bool BeginsStatement(const TCompiledInfo& code, const std::uint32_t* pc);

// The 1-based line of a source offset in source (0 for a negative offset).
std::int32_t LineOf(std::string_view source, std::int32_t offset);

// The smallest source offset of a statement of cls that begins on line; -1 if none does.
std::int32_t StatementOffsetOnLine(const TRTTI& cls, std::string_view source, std::int32_t line);

// Lines first to last of source (1-based, clipped), each as "NNNN  text", the line
// marked with "> " in front, the others with two blanks.
std::vector<std::string> SourceExcerpt(std::string_view source, std::int32_t first, std::int32_t last,
                                       std::int32_t marked);

// "Class.method" for a function, the class's dotted name for class code (function null).
std::string CodeName(const TFunction* function, const TRTTI* cls);

}  // namespace varno
