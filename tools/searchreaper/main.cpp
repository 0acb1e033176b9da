// zar-searchreaper <channel descriptor> <program> [arguments...]: runs the program below a keeper
// that follows every process of it (tools/searchreaper/SearchReaper.h).

#include "tools/searchreaper/SearchReaper.h"

int main(int argc, char* argv[]) {
    return zar::RunSearchReaper(argc, argv);
}
