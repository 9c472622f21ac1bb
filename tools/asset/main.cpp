// varno-asset: the command-line entry; everything else is in AssetTool.cpp.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "AssetTool.h"
#include "runtime/Kernel.h"

int main(int argc, char** argv) {
    // Cutting patterns logs as the host does, so it needs a kernel context.
    varno::TKernel kernel;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        return varno::RunAssetTool(args, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "varno-asset: " << error.what() << "\n";
        return varno::kAssetFileError;
    }
}
