/*
 * Writes the evaluator's results for the chosen operators as a table or as JSON. ResultPrinter
 * needs its calls in order: Begin, then Pass once per pass, then End. In JSON, Begin opens the
 * object and the passes array, each Pass appends one element whose leading separator firstPass_
 * decides, and End closes the array, adds the round-trip object and closes the object. The table
 * format writes only in Pass and End, and None writes nothing, though End still flushes. The float
 * helpers give NaN and infinity fixed spellings and keep the JSON valid.
 */
#include "report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "op_codes.h"

namespace tool {

// NaN and the infinities get fixed spellings. Other values go through to_chars with no precision,
// which gives the shortest text that reads back as the same float: 0.1f gives "0.1".
std::string FloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

// JSON has no NaN or infinity: those travel as strings.
std::string JsonFloat(float value) {
    // A non-finite value is written as a quoted string, such as "nan" or "-inf", because JSON has
    // no literal for it.
    const std::string text = FloatText(value);
    return std::isfinite(value) ? text : "\"" + text + "\"";
}

// Fixed columns for ordinary magnitudes, exponents for the rest.
std::string TableFloat(float value) {
    char buffer[32];
    const double v = static_cast<double>(value);
    // Every cell is 12 characters wide, so the columns line up. For example, 2.5e6 prints as
    // 2.5000e+06 and 0.00005 as 5.0000e-05, while zero stays in fixed form as 0.000000.
    if (std::isfinite(v) && v != 0.0 && (std::fabs(v) >= 1e6 || std::fabs(v) < 1e-4)) {
        std::snprintf(buffer, sizeof buffer, "%12.4e", v);
    } else if (std::isfinite(v)) {
        std::snprintf(buffer, sizeof buffer, "%12.6f", v);
    } else {
        // A NaN or infinity is right-aligned in the same 12-character width.
        std::snprintf(buffer, sizeof buffer, "%12s", FloatText(value).c_str());
    }
    return buffer;
}

void Elements(const MXMATRIX& m, float out[16]) {
    // The copy assumes MXMATRIX is exactly 16 floats laid out row by row; the static_assert stops
    // it compiling when the size differs.
    static_assert(sizeof(MXMATRIX) == 16 * sizeof(float));
    std::memcpy(out, &m, sizeof m);
}

}  // namespace

ResultPrinter::ResultPrinter(std::ostream& out, Format format, const LiveScene& scene,
                             const Evaluator& evaluator, std::vector<std::size_t> shown)
    : out_(out), format_(format), scene_(scene), evaluator_(evaluator), shown_(std::move(shown)) {}

void ResultPrinter::Begin() {
    if (format_ != Format::Json) return;
    out_ << "{\n  \"scene\": " << JsonString(scene_.source) << ",\n  \"operators\": [";
    // There are two levels of index: shown_ holds positions in Operators(), and Operators() holds
    // indexes into scene_.channels.
    for (std::size_t k = 0; k < shown_.size(); ++k) {
        const LiveChannel& c = scene_.channels[evaluator_.Operators()[shown_[k]]];
        // "op" is null for a code outside the table, while the raw code is written in every case.
        const char* name = OperationName(c.opCode);
        out_ << (k == 0 ? "\n" : ",\n") << "    {\"name\": " << JsonString(c.name)
             << ", \"op\": " << (name != nullptr ? JsonString(name) : std::string("null"))
             << ", \"code\": " << c.opCode << "}";
    }
    // The passes array is left open here, for Pass to fill and End to close.
    out_ << "\n  ],\n  \"passes\": [";
}

void ResultPrinter::Pass(std::uint64_t pass) {
    // Results is indexed by the same position k as Operators(), not by channel index.
    const std::vector<MXMATRIX>& results = evaluator_.Results();
    if (format_ == Format::Table) {
        out_ << "pass " << pass << "\n";
        for (const std::size_t k : shown_) {
            const LiveChannel& c = scene_.channels[evaluator_.Operators()[k]];
            out_ << "  " << c.name << "  " << OperationLabel(c.opCode) << " (" << c.opCode
                 << ")\n";
            float e[16];
            Elements(results[k], e);
            for (int r = 0; r < 4; ++r) {
                out_ << "   ";
                for (int col = 0; col < 4; ++col) out_ << TableFloat(e[r * 4 + col]);
                out_ << "\n";
            }
        }
    } else if (format_ == Format::Json) {
        // Each pass after the first is preceded by a comma; firstPass_ is cleared below for every
        // format.
        out_ << (firstPass_ ? "\n" : ",\n") << "    {\"pass\": " << pass << ", \"matrices\": {";
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            const std::size_t k = shown_[i];
            float e[16];
            Elements(results[k], e);
            out_ << (i == 0 ? "\n" : ",\n") << "      "
                 << JsonString(scene_.channels[evaluator_.Operators()[k]].name) << ": [";
            for (int r = 0; r < 4; ++r) {
                out_ << (r == 0 ? "[" : ", [");
                for (int col = 0; col < 4; ++col) {
                    out_ << (col == 0 ? "" : ", ") << JsonFloat(e[r * 4 + col]);
                }
                out_ << "]";
            }
            out_ << "]";
        }
        out_ << "\n    }}";
    }
    firstPass_ = false;
}

void ResultPrinter::End(const RoundTripResult* roundTrip) {
    if (format_ == Format::Json) {
        // With no passes, the array closes directly as "[]".
        out_ << (firstPass_ ? "]" : "\n  ]");
        if (roundTrip != nullptr) {
            // "identical" is derived from the count of differing matrices alone. The differences
            // list may hold fewer entries than that count.
            out_ << ",\n  \"roundtrip\": {\"file\": " << JsonString(roundTrip->file)
                 << ", \"bytes\": " << roundTrip->bytes << ", \"matrices\": " << roundTrip->compared
                 << ", \"differing\": " << roundTrip->differing
                 << ", \"identical\": " << (roundTrip->differing == 0 ? "true" : "false")
                 << ", \"differences\": [";
            for (std::size_t i = 0; i < roundTrip->differences.size(); ++i) {
                const RoundTripResult::Difference& d = roundTrip->differences[i];
                out_ << (i == 0 ? "" : ", ") << "{\"pass\": " << d.pass
                     << ", \"name\": " << JsonString(d.name) << ", \"element\": " << d.element
                     << ", \"before\": " << JsonFloat(d.before)
                     << ", \"after\": " << JsonFloat(d.after) << "}";
            }
            out_ << "]}";
        }
        out_ << "\n}\n";
    } else if (format_ == Format::Table && roundTrip != nullptr) {
        out_ << "round trip: saved " << roundTrip->bytes << " bytes to " << roundTrip->file
             << ", loaded back through each channel's LoadChannel; " << roundTrip->compared
             << " matrices compared, ";
        if (roundTrip->differing == 0) {
            out_ << "all bit-identical\n";
        } else {
            out_ << roundTrip->differing << " differ\n";
            for (const RoundTripResult::Difference& d : roundTrip->differences) {
                // The element is shown as a 1-based row and column: element 6 becomes _23, since
                // 6/4+1 = 2 and 6%4+1 = 3.
                out_ << "  pass " << d.pass << " " << d.name << " _" << (d.element / 4 + 1)
                     << (d.element % 4 + 1) << ": " << FloatText(d.before) << " became "
                     << FloatText(d.after) << "\n";
            }
        }
    }
    // Flushes in every format, None included.
    out_.flush();
}

}  // namespace tool
