#pragma once

#include <string>
#include <vector>

// The estimation worked through with the user's own figures, step by step,
// as a student writes it out by hand: each formula, then the sums of the
// calculation table put into it, then the result.
namespace model {

struct Workbook;

// One step: what is found, then its lines. A line's exponent is marked as
// `^{…}` ("A = e^{b}"), for the layout to raise it.
struct WorkedStep {
    std::string title;
    std::vector<std::string> lines;

    bool operator==(const WorkedStep&) const = default;
};

// The steps behind the book's a, b, A, the function, Aср and R², every
// number written with `separator`: the sums as the "Sum" row shows them,
// intermediate values to 6 decimals, and each result as the window shows
// it. Needs a book "Вычислить" has gone through; throws std::runtime_error
// otherwise.
std::vector<WorkedStep> WorkedSolution(const Workbook& book, char separator);

}  // namespace model
