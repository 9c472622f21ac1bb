// TCPat: the cpattern resource, an image file whose first pattern number a global variable holds.
#pragma once

#include <string>

#include "runtime/Resource.h"

namespace varno {

// Made from <cpattern name="NAME" src="SRC"/>: name is a global variable (by convention
// "$pat_" followed by the image's base name), src the image file, resolved against the
// directory of the resource file that names it.
class TCPat : public TResource {
public:
    TCPat(std::string name, std::string src) : TResource(std::move(name), std::move(src)) {}
    const char* hostClassName() const override { return "TCPat"; }

    // Sets the global variable Name to the pattern list's current total (the number the
    // image's first pattern gets), then adds the image of Src to the pattern list. A Src
    // that is no file shows Src + ": No such bmp/png file." and adds the kernel's 404
    // image (Kernel\images\404.bmp of the program directory) instead; so does a file that
    // cannot be read as a picture, after showing what is wrong with it. Returns false,
    // after showing why, when not even the 404 image could be added.
    bool Compile();
    bool Compiled() const { return m_compiled; }
    // Makes the next InitStep compile again (its image was dropped from the list).
    void ForgetCompiled() {
        m_compiled = false;
        m_failed = false;
    }

    // Compiles when the node has not been compiled yet, so that the repeated passes of one
    // initialization add its image once; counts Done, or Failed while the last Compile
    // failed.
    void InitStep(TInitContext& context) override;
    // <cpattern name="NAME" src="SRC"/>, no indent, src relative to the resource base
    // directory.
    void WriteTo(TLines& lines, const std::string& indent) override;

private:
    bool m_compiled = false;
    bool m_failed = false;
};

// The kernel's picture for a missing image: Kernel\images\404.bmp of the program directory.
std::string NotFoundImageFile();

}  // namespace varno
