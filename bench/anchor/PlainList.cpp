// bench_launch_anchor: the plain GTK 4 program the app's launch and resident set are measured
// against: the window of ListWindow.h with a title and twelve rows of Latin text.

#include "ListWindow.h"

#include <string>
#include <vector>

int main() {
    std::vector<std::string> rows;
    for (int i = 1; i <= 12; ++i) {
        rows.push_back("Row " + std::to_string(i));
    }
    return pellak::bench::anchor::runListWindow("Twelve rows", /*titleMarkup*/ false, rows);
}
