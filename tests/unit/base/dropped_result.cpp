// Must not compile: a Result is dropped without a word. The build test expects the compiler to
// refuse it for that reason.
#include "base/result.h"

base::Result<int, int> answer() {
    return 42;
}

int main() {
    answer();
}
