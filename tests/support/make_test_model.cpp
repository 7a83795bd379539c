// make_test_model <variant> <output path> [text]: writes one of the project's test models.
#include "tests/support/TestModelGenerator.h"

#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>

using testsupport::TestModelGenerator;

namespace {

// A model's shape, and whether the model is made to say a given text.
struct Variant {
    TestModelGenerator::Shape shape;
    bool scripted;
};

const std::map<std::string, Variant> variants = {
    {"tiny-shaped", {TestModelGenerator::tinyShape, false}},
    {"small", {TestModelGenerator::smallShape, false}},
    {"scripted-tiny", {TestModelGenerator::tinyShape, true}},
    {"scripted-small", {TestModelGenerator::smallShape, true}},
};

// Exit status 2 marks wrong arguments, distinct from status 1 for a failed write.
int usage()
{
    std::fputs("usage: make_test_model <variant> <output path> [text]\n"
               "  variants: tiny-shaped, small (noise weights);\n"
               "            scripted-tiny, scripted-small (say the text, \"Hello world.\" by default)\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4)
        return usage();
    const auto variant = variants.find(argv[1]);
    if (variant == variants.end())
        return usage();
    const bool hasText = argc == 4;
    // A text is accepted only for the scripted variants.
    if (hasText && !variant->second.scripted)
        return usage();

    std::optional<std::string> script;
    // An empty text argument is passed on as given; only an absent one falls back to the default
    // sentence.
    if (variant->second.scripted)
        script = hasText ? argv[3] : "Hello world.";
    try {
        TestModelGenerator(variant->second.shape, script).write(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_test_model: %s\n", error.what());
        return 1;
    }
    return 0;
}
