// Printing each operator's matrix per pass: a table for people, or JSON for programs.
#ifndef CORVIEL_HOST_REPORT_H
#define CORVIEL_HOST_REPORT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "evaluation.h"
#include "live_scene.h"

namespace tool {

// What the round trip found: a difference is a matrix element whose bits changed.
struct RoundTripResult {
    struct Difference {
        std::uint64_t pass;
        std::string name;
        int element;  // 0 to 15, row by row
        float before;
        float after;
    };
    std::string file;
    std::size_t bytes = 0;
    std::uint64_t compared = 0;  // matrices
    std::uint64_t differing = 0;
    std::vector<Difference> differences;  // the first few
};

class ResultPrinter {
public:
    enum class Format { Table, Json, None };

    // `shown`: positions in evaluator.Operators() to print.
    ResultPrinter(std::ostream& out, Format format, const LiveScene& scene,
                  const Evaluator& evaluator, std::vector<std::size_t> shown);

    void Begin();
    void Pass(std::uint64_t pass);
    void End(const RoundTripResult* roundTrip);

private:
    std::ostream& out_;
    Format format_;
    const LiveScene& scene_;
    const Evaluator& evaluator_;
    std::vector<std::size_t> shown_;
    bool firstPass_ = true;
};

// Shortest text that reads back as the same float; "nan", "inf", "-inf" otherwise.
std::string FloatText(float value);
// `text` as a JSON string.
std::string JsonString(const std::string& text);

}  // namespace tool

#endif
