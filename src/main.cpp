// The program's entry.
#include "run.h"

int main() {
    return scribolt::program_main();
}
