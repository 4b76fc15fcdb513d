// qvt_demo <folder>: writes the demo game into the folder, whole: through a sibling
// "<folder>.new" that replaces it only when complete.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/demo/demo.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvt_demo <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        const fs::path target = fs::absolute(argv[1]).lexically_normal();
        fs::path fresh = target;
        fresh += ".new";
        fs::remove_all(fresh);
        qvt::demo::writeDemoGame(fresh);
        fs::remove_all(target);
        fs::rename(fresh, target);
        std::printf("qvt_demo: wrote %s\n", target.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qvt_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
