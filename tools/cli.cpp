/*
 * Runs the host program from its command line. Options are parsed into an Options record, the
 * scene is read as JSON or as a binary image and built with the loaded module, and the options
 * then override and are checked against that scene. Run keeps a fixed order: read, parse, load the
 * module, build, apply options, check the picture path, save, reload for the round trip, build the
 * evaluators, run every pass, finish the output, write the picture, print stats. RunHost turns
 * each kind of exception into one message on err and an exit status.
 */
#include "cli.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corviel/file_format.h"
#include "diagnostics.h"
#include "evaluation.h"
#include "mx/mx.h"
#include "file_io.h"
#include "json_reader.h"
#include "live_scene.h"
#include "module_loader.h"
#include "report.h"
#include "scene_file.h"
#include "scene_json.h"
#include "svg_drawing.h"

namespace tool {

namespace {

// Prefix of every message written to err, and the name printed by --version.
constexpr char kProgram[] = "corviel-host";

// Everything the command line gave. An empty optional or string means the option was absent, so
// ApplySceneOptions keeps the scene's own value. Repeated options other than --select and --draw
// overwrite the earlier value.
struct Options {
    std::string scene;
    std::optional<std::uint32_t> passes;
    bool json = false;
    bool quiet = false;
    bool roundTrip = false;
    bool stats = false;
    bool help = false;
    bool version = false;
    // Names in the order given, duplicates kept; ShownOperators drops the repeats.
    std::vector<std::string> select;
    std::string save;
    std::string svg;
    // Each --draw appends one object; when any is given, together they replace the scene's draw
    // objects as a whole.
    std::vector<DrawObject> draw;
    std::optional<std::int64_t> drawPass;
    std::optional<MeshKind> mesh;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    // Set to DefaultModuleDirectory() after parsing when --module-dir was absent or given as an
    // empty value.
    std::string moduleDir;
};

void PrintHelp(std::ostream& out) {
    // The module file name and the default directory are computed at each call, so the help shows
    // the values that would actually be used.
    out << "Usage: corviel-host [options] SCENE\n"
           "\n"
           "Loads the MatrixOperator module the way the engine does, builds the scene SCENE\n"
           "(a JSON scene description, or a binary scene file written with --save), runs its\n"
           "render passes and prints every operator's matrix for each pass.\n"
           "\n"
           "Options:\n"
           "  -n, --passes N        render passes to run (default: the scene's \"passes\", else 1)\n"
           "      --json            print the results as JSON instead of a table\n"
           "      --select NAME     print only the operator NAME (may be repeated; a name given\n"
           "                        twice counts once)\n"
           "  -q, --quiet           print no results\n"
           "  -o, --save FILE       save the scene to FILE, the host's tagged binary scene file\n"
           "                        (each channel written by its own SaveChannel)\n"
           "      --roundtrip       save the scene (to the --save FILE, or in memory), load it\n"
           "                        back through each channel's LoadChannel, run both and check\n"
           "                        that every matrix of every pass is bit for bit the same\n"
           "      --svg FILE        draw the scene into FILE (an SVG picture)\n"
           "      --draw NAME[:STYLE]\n"
           "                        draw the mesh placed by the matrix of channel NAME; STYLE is\n"
           "                        solid (default), mirror or shadow; may be repeated and\n"
           "                        replaces the objects of the scene's \"draw\" section\n"
           "      --draw-pass N     the pass to draw (default: the scene's, else the last)\n"
           "      --mesh MESH       cube, tetrahedron or octahedron (default: the scene's, else cube)\n"
           "      --size WxH        picture size in pixels (default: the scene's, else 640x480)\n"
           "      --module-dir DIR  directory holding the module "
        << ModuleFileName(kGuidMatrixOperator)
        << "\n"
           "                        (default: $CORVIEL_MODULE_DIR, else beside this program:\n"
           "                        "
        << DefaultModuleDirectory()
        << ")\n"
           "      --stats           print load time, time per pass, peak memory and the math\n"
           "                        routines chosen for this processor to stderr\n"
           "  -h, --help            show this help and exit\n"
           "      --version         print the version and exit\n"
           "\n"
           "The picture shows the drawn objects seen through the device's view and projection\n"
           "transforms, and the plane of every OpReflect and OpShadow operator (with the light\n"
           "of each OpShadow).\n"
           "\n"
           "Exit status: 0 success; 1 bad scene, module or output file; 2 bad command line;\n"
           "3 the round trip changed a matrix. Messages go to standard error and name the file\n"
           "and the place: line:column in a JSON scene, the byte offset in a binary one.\n"
           "See docs/reference-host.md and docs/scene-format.md.\n";
}

// Accepts only decimal digits, with no sign, space or prefix. It throws as soon as the running
// value exceeds max, so the result is always in 0..max. For "12" with max 10, the value goes 1
// then 12, and the second digit throws.
std::uint64_t ParseNumber(std::string_view option, std::string_view text, std::uint64_t max) {
    std::uint64_t value = 0;
    if (text.empty()) throw UsageError(std::string(option) + " needs a number");
    for (const char c : text) {
        if (c < '0' || c > '9') {
            throw UsageError(std::string(option) + ": " + Quoted(text) + " is not a number");
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max) {
            throw UsageError(std::string(option) + ": at most " + std::to_string(max));
        }
    }
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    // The views point into argv; every value kept in Options is copied into a std::string or
    // converted to a number.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool inlineValue = false;
        // Only long options take an inline value. --passes=3 splits at the first '=' into --passes
        // and 3, while -n=3 stays one argument and is rejected as an unknown option.
        if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            inlineValue = true;
        }
        // Returns the inline value, else consumes the following argument whatever it looks like,
        // so --select --json takes --json as a name.
        auto next = [&]() -> std::string_view {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(std::string(arg) + " needs a value");
            return args[++i];
        };
        // Switches reject an inline value such as --json=1.
        auto flag = [&]() {
            if (inlineValue) throw UsageError(std::string(arg) + " takes no value");
        };
        if (arg == "-h" || arg == "--help") {
            flag();
            o.help = true;
        } else if (arg == "--version") {
            flag();
            o.version = true;
        } else if (arg == "-n" || arg == "--passes") {
            o.passes = static_cast<std::uint32_t>(ParseNumber(arg, next(), kMaxPasses));
        } else if (arg == "--json") {
            flag();
            o.json = true;
        } else if (arg == "-q" || arg == "--quiet") {
            flag();
            o.quiet = true;
        } else if (arg == "--select") {
            o.select.emplace_back(next());
        } else if (arg == "-o" || arg == "--save") {
            o.save = next();
            if (o.save.empty()) throw UsageError("--save needs a file name");
        } else if (arg == "--roundtrip") {
            flag();
            o.roundTrip = true;
        } else if (arg == "--svg") {
            o.svg = next();
            if (o.svg.empty()) throw UsageError("--svg needs a file name");
        } else if (arg == "--draw") {
            const std::string_view desc = next();
            DrawObject object;
            object.place = "--draw";
            // The style follows the last colon, so arm:mirror gives channel arm with style mirror,
            // and a:b:shadow gives channel a:b. Without a colon, substr(0, npos) keeps the whole
            // text and the style stays the default.
            const std::size_t colon = desc.rfind(':');
            object.channel = std::string(desc.substr(0, colon));
            if (colon != std::string_view::npos) {
                const std::optional<DrawStyle> style = DrawStyleFromName(desc.substr(colon + 1));
                if (!style) {
                    throw UsageError("--draw: unknown style " + Quoted(desc.substr(colon + 1)) +
                                     " (expected solid, mirror or shadow)");
                }
                object.style = *style;
            }
            // Checked after the style, so :shadow with a valid style still fails here for its
            // empty channel name.
            if (object.channel.empty()) throw UsageError("--draw needs a channel name");
            o.draw.push_back(std::move(object));
        } else if (arg == "--draw-pass") {
            // Bounded by the highest index a pass can have; whether that pass actually runs is
            // checked later against the scene in CheckDrawPass.
            o.drawPass = static_cast<std::int64_t>(ParseNumber(arg, next(), kMaxPasses - 1));
        } else if (arg == "--mesh") {
            const std::string_view name = next();
            o.mesh = MeshFromName(name);
            if (!o.mesh) {
                throw UsageError("--mesh: unknown mesh " + Quoted(name) +
                                 " (expected cube, tetrahedron or octahedron)");
            }
        } else if (arg == "--size") {
            const std::string_view size = next();
            // Split at the first 'x': 640x480 gives 640 and 480. 640x leaves an empty height, and
            // x480 an empty width, which ParseNumber rejects as needing a number.
            const std::size_t x = size.find('x');
            if (x == std::string_view::npos) throw UsageError("--size must look like 640x480");
            o.width = static_cast<std::uint32_t>(ParseNumber(arg, size.substr(0, x), kMaxPictureSize));
            o.height = static_cast<std::uint32_t>(ParseNumber(arg, size.substr(x + 1), kMaxPictureSize));
            // Both sides are already at most kMaxPictureSize; only the lower bound remains to
            // check.
            if (*o.width < kMinPictureSize || *o.height < kMinPictureSize) {
                throw UsageError("--size: at least " + std::to_string(kMinPictureSize) + " pixels");
            }
        } else if (arg == "--module-dir") {
            o.moduleDir = next();
        } else if (arg == "--stats") {
            flag();
            o.stats = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            throw UsageError("unknown option " + std::string(arg));
        } else if (o.scene.empty()) {
            o.scene = arg;
        } else {
            throw UsageError("more than one scene given (" + Quoted(o.scene) + " and " +
                             Quoted(arg) + ")");
        }
    }
    // Help and version skip the checks below, so --help works without a scene and despite
    // conflicting options.
    if (o.help || o.version) return o;
    if (o.scene.empty()) throw UsageError("no scene given");
    if (o.json && o.quiet) throw UsageError("--json and --quiet exclude each other");
    if (o.moduleDir.empty()) o.moduleDir = DefaultModuleDirectory();
    return o;
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The pass to draw must be one that runs, drawn or only saved: a scene file holding another
// would not load. Only when the scene gave both numbers is the scene at fault.
void CheckDrawPass(const Options& o, const LiveScene& scene) {
    // kLastPass resolves to a pass that runs whenever any runs, and any index below scene.passes
    // is valid. scene.passes here already includes a --passes override.
    const std::int64_t pass = scene.draw.pass;
    if (pass == kLastPass || pass < static_cast<std::int64_t>(scene.passes)) return;
    // With no pass at all, the message says so instead of printing passes - 1.
    const std::string last =
        scene.passes == 0 ? "no pass runs" : std::to_string(scene.passes - 1);
    // The error is charged first to --draw-pass, then to --passes, which set scene.passes; both
    // are usage errors with exit 2. Only when neither was given does the scene's own place get a
    // ToolError with exit 1. For a scene of 4 passes drawing pass 5, the last pass is reported as
    // 3.
    if (o.drawPass) {
        throw UsageError("--draw-pass: the pass to draw (" + std::to_string(pass) +
                         ") is beyond the last pass (" + last + ")");
    }
    if (o.passes) {
        throw UsageError("--passes " + std::to_string(*o.passes) + ": the pass to draw (" +
                         std::to_string(pass) + ", given at " + scene.draw.passPlace +
                         ") is beyond the last pass (" + last + ")");
    }
    FailAt(scene.draw.passPlace, "the pass to draw (" + std::to_string(pass) +
                                     ") is beyond the last pass (" + last + ")");
}

// The options that refer to the scene's channels, checked against it.
void ApplySceneOptions(const Options& o, LiveScene& scene) {
    // The overrides are applied before any check, so the checks below and CheckDrawPass see the
    // scene as it will run.
    if (o.passes) scene.passes = *o.passes;
    if (!o.draw.empty()) scene.draw.objects = o.draw;
    if (o.drawPass) scene.draw.pass = *o.drawPass;
    if (o.mesh) scene.draw.mesh = *o.mesh;
    if (o.width) scene.draw.width = *o.width;
    if (o.height) scene.draw.height = *o.height;
    // The limit depends on the scene's channel count, so it can only be checked once the scene is
    // loaded.
    if (o.draw.size() > MaxDrawObjects(scene.channels.size())) {
        throw UsageError("--draw: " + TooManyDrawObjects(scene.channels.size()));
    }
    // Only objects given by --draw are checked here; when none are given, the scene's own objects
    // are left as loaded.
    for (const DrawObject& object : o.draw) {
        const int i = scene.Find(object.channel);
        if (i < 0) throw UsageError("--draw: no channel named " + Quoted(object.channel) +
                                    " in " + scene.source);
        if (!DeliversMatrix(scene.channels[static_cast<std::size_t>(i)].kind)) {
            throw UsageError("--draw: " + Quoted(object.channel) +
                             " is not a matrix channel or an operator");
        }
    }
    CheckDrawPass(o, scene);
}

std::vector<std::size_t> ShownOperators(const Options& o, const LiveScene& scene,
                                        const Evaluator& evaluator) {
    // Returns indices into evaluator.Operators(), not into scene.channels. Without --select, every
    // operator is shown in Operators() order.
    std::vector<std::size_t> shown;
    if (o.select.empty()) {
        for (std::size_t k = 0; k < evaluator.Operators().size(); ++k) shown.push_back(k);
        return shown;
    }
    // The order follows --select, not the scene: --select b --select a --select b shows b, then a.
    // The search stops at the first operator with that name, and an unknown name is a usage error.
    for (const std::string& name : o.select) {
        bool found = false;
        for (std::size_t k = 0; k < evaluator.Operators().size() && !found; ++k) {
            if (scene.channels[evaluator.Operators()[k]].name == name) {
                // A name given twice is shown once, where it was first given: the JSON
                // output keys the matrices by name.
                if (std::find(shown.begin(), shown.end(), k) == shown.end()) shown.push_back(k);
                found = true;
            }
        }
        if (!found) {
            throw UsageError("--select: no operator named " + Quoted(name) + " in " + scene.source);
        }
    }
    return shown;
}

// Compares the two evaluators' results for one pass, element by element as raw bits. So +0 and -0
// count as different, and a NaN equals another NaN with the same bits. Every operator is counted
// in compared, and every changed one in differing.
void Compare(std::uint64_t pass, const LiveScene& scene, const Evaluator& a, const Evaluator& b,
             RoundTripResult& result) {
    // At most 20 differing elements are listed over the whole run, however many passes differ; the
    // two counts keep growing past that.
    constexpr std::size_t kMaxListed = 20;
    for (std::size_t k = 0; k < a.Results().size(); ++k) {
        ++result.compared;
        float ea[16];
        float eb[16];
        std::memcpy(ea, &a.Results()[k], sizeof ea);
        std::memcpy(eb, &b.Results()[k], sizeof eb);
        if (std::memcmp(ea, eb, sizeof ea) == 0) continue;
        ++result.differing;
        for (int e = 0; e < 16 && result.differences.size() < kMaxListed; ++e) {
            if (std::memcmp(&ea[e], &eb[e], sizeof(float)) != 0) {
                result.differences.push_back(RoundTripResult::Difference{
                    pass, scene.channels[a.Operators()[k]].name, e, ea[e], eb[e]});
            }
        }
    }
}

std::size_t PeakMemoryKiB() {
    rusage usage{};
    // Reports 0 when the call fails, so the stats line still prints.
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::size_t>(usage.ru_maxrss);  // kilobytes on Linux
}

// The family of math routines that the dispatched Mx functions run here. This
// is this program's copy of the library; the module links its own and makes
// its own choice, on the same processor and environment, so the same one.
const char* MathRoutines(std::uint32_t state) {
    switch (state) {
    case DispatchPlain: return "plain";
    case Dispatch3DNow: return "3DNow!";
    case DispatchSSE2: return "SSE2";
    case DispatchSSE: return "SSE";
    default: return "none";
    }
}

int Run(const Options& o, std::ostream& out, std::ostream& err) {
    // read_ms covers only reading the file, before its format is known.
    const Clock::time_point readStart = Clock::now();
    std::vector<unsigned char> bytes = ReadWholeFile(o.scene);
    const std::size_t fileBytes = bytes.size();
    const double readMs = MillisecondsSince(readStart);
    const auto text = [&bytes] {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    // A binary file starts with its magic. Whatever else may be JSON is read as JSON, so that
    // a fault in it (a NUL byte, another encoding) is reported where it is; the rest goes to
    // the binary loader, which reports a damaged magic.
    const bool binary =
        text().starts_with(std::string_view(kKelFileMagic, sizeof kKelFileMagic)) ||
        !MayBeJsonText(text());
    std::optional<SceneDescription> desc;
    Clock::time_point loadStart = Clock::now();
    // JSON is parsed before the module is loaded, so a syntax error is reported without the module
    // ever being loaded.
    if (!binary) {
        desc = ReadSceneJson(text(), o.scene);
        bytes = std::vector<unsigned char>();  // the description holds all of it now
    }
    double loadMs = MillisecondsSince(loadStart);
    const Clock::time_point moduleStart = Clock::now();
    // One loaded module is handed to the scene's build and, in a round trip, to the reload, so
    // both scenes run the same module.
    auto module = std::make_shared<const LoadedModule>(o.moduleDir, kGuidMatrixOperator);
    const double moduleMs = MillisecondsSince(moduleStart);
    // load_ms adds this build time to the JSON parse time, leaving the module load out of it.
    loadStart = Clock::now();
    std::unique_ptr<LiveScene> scene =
        binary ? LoadSceneImage(bytes, o.scene, module) : BuildScene(*desc, module);
    loadMs += MillisecondsSince(loadStart);
    // The scene lives in its channels from here on: the file and its description go before
    // the passes need their memory (a scene of a million channels takes hundreds of MB).
    bytes = std::vector<unsigned char>();
    desc.reset();
    ApplySceneOptions(o, *scene);

    // The picture's preconditions are checked before anything is saved or printed, so a bad --svg
    // request fails with no partial output.
    if (!o.svg.empty()) {
        if (scene->draw.objects.empty()) {
            throw UsageError("nothing to draw: give --draw NAME, or a \"draw\" section in the scene");
        }
        if (scene->passes == 0) throw UsageError("nothing to draw: the scene runs no pass");
        // The picture is written after the results are printed: a path it cannot be
        // written to is found before anything is.
        CheckWritable(o.svg);
    }

    // The image is taken before any pass: what is saved is the scene as described.
    std::vector<unsigned char> image;
    if (!o.save.empty() || o.roundTrip) image = SaveSceneImage(*scene);
    // Written before any pass runs, so the file exists even if a later step fails.
    if (!o.save.empty()) WriteFileAtomically(o.save, image);

    std::unique_ptr<LiveScene> reloaded;
    RoundTripResult roundTrip;
    if (o.roundTrip) {
        if (!o.save.empty()) {
            roundTrip.file = o.save;
            // With --save, the reload reads the file back from disk, so the round trip checks the
            // bytes actually written.
            reloaded = LoadSceneImage(ReadWholeFile(o.save), o.save, module);
        } else {
            roundTrip.file = "(memory)";
            reloaded = LoadSceneImage(image, "(saved image)", module);
        }
        roundTrip.bytes = image.size();
        // Both evaluators then run the same number of passes, including a --passes override.
        reloaded->passes = scene->passes;
    }

    const Clock::time_point prepareStart = Clock::now();
    // prepare_ms covers building the step order and hooking up the operators' results; the second
    // evaluator is not timed.
    Evaluator evaluator(*scene);
    const double prepareMs = MillisecondsSince(prepareStart);
    std::unique_ptr<Evaluator> second;
    if (reloaded) second = std::make_unique<Evaluator>(*reloaded);

    const ResultPrinter::Format format = o.quiet  ? ResultPrinter::Format::None
                                         : o.json ? ResultPrinter::Format::Json
                                                  : ResultPrinter::Format::Table;
    ResultPrinter printer(out, format, *scene, evaluator, ShownOperators(o, *scene, evaluator));
    // kLastPass resolves to passes - 1. When no pass runs, this value is never compared, because
    // the loop below does not execute.
    const std::uint64_t drawPass =
        scene->draw.pass == kLastPass ? scene->passes - 1 : static_cast<std::uint64_t>(scene->draw.pass);
    std::optional<DrawFrame> frame;

    printer.Begin();
    double passMs = 0.0;
    // Each pass runs the scene, then the reloaded scene, then compares them, prints, and captures
    // the frame at the pass to draw. Only the first evaluator's time goes into pass_ms.
    for (std::uint64_t pass = 0; pass < scene->passes; ++pass) {
        const Clock::time_point passStart = Clock::now();
        evaluator.RunPass(pass);
        passMs += MillisecondsSince(passStart);
        if (second) {
            second->RunPass(pass);
            Compare(pass, *scene, evaluator, *second, roundTrip);
        }
        printer.Pass(pass);
        if (!o.svg.empty() && pass == drawPass) frame = CaptureFrame(*scene, pass);
    }
    // The output is completed first, so that it stays a whole JSON document even if the
    // picture cannot be written after all (a full disk).
    printer.End(o.roundTrip ? &roundTrip : nullptr);
    // Set only when --svg was given and the loop reached the pass to draw.
    if (frame) {
        const std::string svg = RenderSvg(*frame, scene->draw);
        WriteFileAtomically(o.svg, std::span(reinterpret_cast<const unsigned char*>(svg.data()),
                                             svg.size()));
    }

    if (o.stats) {
        // The state is printed both as a name and as its raw number, because MathRoutines maps any
        // state it does not know to "none".
        const std::uint32_t dispatchState = MxCpuOptimizations(1);
        char line[512];
        // pass_ms is the mean per pass, and 0 when no pass ran, so nothing is divided by zero.
        std::snprintf(line, sizeof line,
                      "stats: file_bytes=%zu channels=%zu operators=%zu read_ms=%.3f "
                      "module_ms=%.3f load_ms=%.3f prepare_ms=%.3f passes=%u pass_ms=%.4f "
                      "peak_rss_kib=%zu math_routines=%s dispatch_state=%u\n",
                      fileBytes, scene->channels.size(), evaluator.Operators().size(), readMs,
                      moduleMs, loadMs, prepareMs, scene->passes,
                      scene->passes == 0 ? 0.0 : passMs / scene->passes, PeakMemoryKiB(),
                      MathRoutines(dispatchState), static_cast<unsigned>(dispatchState));
        err << line;
    }
    // A mismatch still lets the results, the picture and the stats be written before exit status 3
    // is returned.
    if (o.roundTrip && roundTrip.differing != 0) {
        err << kProgram << ": round trip: " << roundTrip.differing
            << " matrices changed after reloading\n";
        return kExitMismatch;
    }
    return kExitOk;
}

}  // namespace

int RunHost(int argc, char** argv, std::ostream& out, std::ostream& err) {
    try {
        const Options options = ParseOptions(argc, argv);
        if (options.help) {
            PrintHelp(out);
            return kExitOk;
        }
        if (options.version) {
            out << kProgram << " " << MX_VERSION_STRING << "\n";
            return kExitOk;
        }
        return Run(options, out, err);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.what() << "\n" << "Try 'corviel-host --help'.\n";
        return kExitUsage;
    } catch (const ToolError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kExitError;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitError;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kExitError;
    }
}

}  // namespace tool
