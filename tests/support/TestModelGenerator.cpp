#include "tests/support/TestModelGenerator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <stdfloat>
#include <utility>

namespace testsupport {
namespace {

static_assert(std::endian::native == std::endian::little, "ggml model files are little-endian");

constexpr std::uint32_t ggmlMagic = 0x67676d6c;
constexpr std::int32_t mostlyF16 = 1;

// What every variant shares with the real multilingual models.
constexpr int vocabularySize = 51865;
constexpr int audioContext = 1500;
constexpr int textContext = 448;
constexpr int melCount = 80;
constexpr int fftBins = 201; // 1 + 400 / 2: whisper.cpp's FFT of 400 samples
constexpr double sampleRate = 16000.0;

// Only the text tokens go into the file, as in the converted real models; whisper.cpp names the
// special ones itself. With 51865 entries in all, the special ids are the standard ones.
constexpr int textTokenCount = 50257;
constexpr int endOfText = 50257;
constexpr int startOfTranscript = 50258;
constexpr int english = 50259;
constexpr int transcribe = 50359;
constexpr int noTimestamps = 50363;
constexpr int timestampZero = 50364;
constexpr int timestampThirty = timestampZero + 1500; // 30 s in steps of 20 ms: the last id
constexpr int spaceToken = 220;                        // " ", which suppress_blank looks up
constexpr int firstWordToken = 1000;

// The logit of the scripted next token; every other token stays near 0, so the next token's
// probability is 1 to within e^-30 * 51865.
constexpr double targetLogit = 30.0;
// Pre-activation of the feed-forward unit that recognises the current token (+) and of the others (-).
constexpr double unitLevel = 5.0;

enum class Kind : std::int32_t { f32 = 0, f16 = 1 };

using Fill = std::function<float(std::size_t)>;

struct Tensor {
    std::string name;
    Kind kind;
    std::vector<int> dims; // innermost first, as ggml counts them
    Fill fill;
};

Fill constant(float value)
{
    return [value](std::size_t) { return value; };
}

std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Uniform in [-scale, scale), a pure function of the tensor's name and the element's index, so a
// tensor has the same values in every variant and the file is the same on every run.
Fill noise(const std::string& name, double scale)
{
    const std::uint64_t seed = fnv1a(name);
    return [seed, scale](std::size_t index) {
        std::uint64_t x = seed + 0x9e3779b97f4a7c15ull * (index + 1);
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        x ^= x >> 31;
        const double unit = static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
        return static_cast<float>((2.0 * unit - 1.0) * scale);
    };
}

// Triangular filters on the mel scale over 0..8 kHz, like the filters real models carry.
std::vector<float> melFilters()
{
    const auto toMel = [](double hertz) { return 2595.0 * std::log10(1.0 + hertz / 700.0); };
    const auto toHertz = [](double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); };
    std::vector<double> edges(melCount + 2);
    for (int i = 0; i < melCount + 2; ++i)
        edges[i] = toHertz(toMel(sampleRate / 2) * i / (melCount + 1));

    std::vector<float> filters(melCount * fftBins, 0.0f);
    for (int m = 0; m < melCount; ++m) {
        const double low = edges[m], centre = edges[m + 1], high = edges[m + 2];
        for (int bin = 0; bin < fftBins; ++bin) {
            const double hertz = bin * sampleRate / (2.0 * (fftBins - 1));
            const double rise = (hertz - low) / (centre - low);
            const double fall = (high - hertz) / (high - centre);
            const double weight = std::max(0.0, std::min(rise, fall));
            filters[m * fftBins + bin] = static_cast<float>(weight * 2.0 / (high - low));
        }
    }
    return filters;
}

std::vector<std::string> vocabulary(const std::vector<std::string>& words)
{
    // Printable ASCII first, as in the real vocabulary (so suppress_nst finds its symbols), then
    // distinct filler words.
    std::vector<std::string> tokens(textTokenCount);
    for (int id = 0; id < textTokenCount; ++id)
        tokens[id] = " w" + std::to_string(id);
    for (int id = 0; id < '~' - '!' + 1; ++id)
        tokens[id] = std::string(1, static_cast<char>('!' + id));
    tokens[spaceToken] = " ";
    // A token per word occurrence, so a repeated word still has one successor per token.
    for (std::size_t i = 0; i < words.size(); ++i)
        tokens[firstWordToken + i] = " " + words[i];
    return tokens;
}

class FileWriter {
public:
    explicit FileWriter(const std::filesystem::path& path)
        : path_(path)
        , out_(path, std::ios::binary | std::ios::trunc)
    {
        if (!out_)
            throw std::runtime_error("cannot create " + path.string());
    }

    template <class T>
    void value(T v)
    {
        out_.write(reinterpret_cast<const char*>(&v), sizeof v);
    }

    void text(const std::string& s)
    {
        value(static_cast<std::uint32_t>(s.size()));
        out_.write(s.data(), static_cast<std::streamsize>(s.size()));
    }

    void tensor(const Tensor& t)
    {
        value(static_cast<std::int32_t>(t.dims.size()));
        value(static_cast<std::int32_t>(t.name.size()));
        value(static_cast<std::int32_t>(t.kind));
        std::size_t count = 1;
        for (const int d : t.dims) {
            value(static_cast<std::int32_t>(d));
            count *= static_cast<std::size_t>(d);
        }
        out_.write(t.name.data(), static_cast<std::streamsize>(t.name.size()));

        // Converted and written in slices: the token embedding alone is 40 MB in the tiny shape.
        constexpr std::size_t slice = 1 << 16;
        std::vector<char> bytes;
        bytes.reserve(slice * sizeof(float));
        for (std::size_t i = 0; i < count; ++i) {
            const float v = t.fill(i);
            if (t.kind == Kind::f16) {
                const auto half = std::bit_cast<std::uint16_t>(static_cast<std::float16_t>(v));
                bytes.insert(bytes.end(), reinterpret_cast<const char*>(&half), reinterpret_cast<const char*>(&half) + 2);
            } else {
                bytes.insert(bytes.end(), reinterpret_cast<const char*>(&v), reinterpret_cast<const char*>(&v) + 4);
            }
            if (bytes.size() >= slice * sizeof(float) || i + 1 == count) {
                out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                bytes.clear();
            }
        }
    }

    void close()
    {
        out_.close();
        if (!out_)
            throw std::runtime_error("cannot write " + path_.string());
    }

private:
    std::filesystem::path path_;
    std::ofstream out_;
};

// The tensors of one model, in the order the converted real models have them.
class Weights {
public:
    Weights(TestModelGenerator::Shape shape, bool scripted, std::size_t wordCount)
        : shape_(shape)
        , scripted_(scripted)
    {
        if (!scripted)
            return;
        const auto word = [](std::size_t i) { return firstWordToken + static_cast<int>(i); };
        // Without words the closing timestamp cannot follow <|0.00|> (timestamps come in pairs), so
        // the text ends at once.
        const int first = wordCount > 0 ? word(0) : endOfText;
        links_ = {
            {startOfTranscript, {{english, 1.0}}},
            {english, {{transcribe, 1.0}}},
            {transcribe, {{timestampZero, 1.0}}},
            {timestampZero, {{first, 1.0}}},
            {noTimestamps, {{first, 1.0}}},
        };
        for (std::size_t i = 0; i + 1 < wordCount; ++i)
            links_.push_back({word(i), {{word(i + 1), 1.0}}});
        // The last word leads to the closing timestamp, or to the end where timestamps are off.
        if (wordCount > 0) {
            links_.push_back({word(wordCount - 1), {{timestampThirty, 1.0}, {endOfText, 0.7}}});
            links_.push_back({timestampThirty, {{endOfText, 1.0}}});
        }

        dimension_ = std::make_shared<std::vector<int>>(vocabularySize, -1);
        int used = 0;
        const auto place = [&](int token) {
            if ((*dimension_)[token] < 0)
                (*dimension_)[token] = used++;
        };
        for (const Link& link : links_) {
            place(link.from);
            for (const auto& [token, weight] : link.to)
                place(token);
        }
    }

    std::vector<Tensor> tensors() const
    {
        const int d = shape_.state;
        std::vector<Tensor> all;
        all.push_back({"encoder.positional_embedding", Kind::f32, {d, audioContext},
            noise("encoder.positional_embedding", 0.1)});
        all.push_back(matrix("encoder.conv1.weight", {3, melCount, d}, false));
        all.push_back({"encoder.conv1.bias", Kind::f32, {1, d}, constant(0.0f)});
        all.push_back(matrix("encoder.conv2.weight", {3, d, d}, false));
        all.push_back({"encoder.conv2.bias", Kind::f32, {1, d}, constant(0.0f)});
        for (int i = 0; i < shape_.audioLayers; ++i)
            block(all, "encoder.blocks." + std::to_string(i) + ".", false, false);
        norm(all, "encoder.ln_post");

        all.push_back({"decoder.token_embedding.weight", Kind::f16, {d, vocabularySize}, tokenEmbedding()});
        all.push_back({"decoder.positional_embedding", Kind::f32, {d, textContext},
            scripted_ ? constant(0.0f) : noise("decoder.positional_embedding", 0.1)});
        for (int i = 0; i < shape_.textLayers; ++i)
            block(all, "decoder.blocks." + std::to_string(i) + ".", true, scripted_);
        norm(all, "decoder.ln");

        if (scripted_)
            wireSuccessors(all);
        return all;
    }

private:
    // Noise scaled by the fan-in keeps activations near unit size through every layer; a scripted
    // decoder has zero weights instead, which makes each of its layers an identity.
    static Tensor matrix(const std::string& name, std::vector<int> dims, bool silent)
    {
        int fanIn = 1;
        for (std::size_t i = 0; i + 1 < dims.size(); ++i)
            fanIn *= dims[i];
        return {name, Kind::f16, std::move(dims), silent ? constant(0.0f) : noise(name, 1.0 / std::sqrt(fanIn))};
    }

    void norm(std::vector<Tensor>& all, const std::string& name) const
    {
        all.push_back({name + ".weight", Kind::f32, {shape_.state}, constant(1.0f)});
        all.push_back({name + ".bias", Kind::f32, {shape_.state}, constant(0.0f)});
    }

    void block(std::vector<Tensor>& all, const std::string& prefix, bool cross, bool silent) const
    {
        const int d = shape_.state;
        const auto linear = [&](const std::string& name, int in, int out, bool bias) {
            all.push_back(matrix(prefix + name + ".weight", {in, out}, silent));
            if (bias)
                all.push_back({prefix + name + ".bias", Kind::f32, {out}, constant(0.0f)});
        };
        const auto attention = [&](const std::string& name) {
            linear(name + ".query", d, d, true);
            linear(name + ".key", d, d, false);
            linear(name + ".value", d, d, true);
            linear(name + ".out", d, d, true);
        };
        norm(all, prefix + "attn_ln");
        attention("attn");
        if (cross) {
            norm(all, prefix + "cross_attn_ln");
            attention("cross_attn");
        }
        norm(all, prefix + "mlp_ln");
        linear("mlp.0", d, 4 * d, true);
        linear("mlp.2", 4 * d, d, true);
    }

    // Scripted: each token of the table is a one-hot of size embeddingSize() in a dimension of its
    // own, and every other token is zero. The embedding is tied, so the same row scores the token as
    // output.
    Fill tokenEmbedding() const
    {
        if (!scripted_)
            return noise("decoder.token_embedding.weight", 0.1);
        const auto d = static_cast<std::size_t>(shape_.state);
        const float size = embeddingSize();
        return [dimension = dimension_, d, size](std::size_t i) {
            return (*dimension)[i / d] == static_cast<int>(i % d) ? size : 0.0f;
        };
    }

    // After a layer norm a one-hot is sqrt(d - 1) in its dimension and -1/sqrt(d - 1) elsewhere, so a
    // token of this size scores targetLogit against a normalised one-hot in its dimension.
    float embeddingSize() const { return static_cast<float>(targetLogit / std::sqrt(shape_.state - 1.0)); }

    // The first decoder block's feed-forward network holds the successor table: hidden unit k fires
    // for the token of link k and replaces it in the residual stream by its successors.
    void wireSuccessors(std::vector<Tensor>& all) const
    {
        const int d = shape_.state;
        const double peak = std::sqrt(d - 1.0);
        const double gain = 2.0 * unitLevel * peak / d;
        const double threshold = gain * peak - unitLevel;
        const auto width = static_cast<std::size_t>(d);
        const std::size_t hidden = 4 * width;

        auto input = std::make_shared<std::vector<float>>(hidden * width, 0.0f);
        auto bias = std::make_shared<std::vector<float>>(hidden, 0.0f);
        auto output = std::make_shared<std::vector<float>>(width * hidden, 0.0f);
        for (std::size_t unit = 0; unit < links_.size(); ++unit) {
            const Link& link = links_[unit];
            const auto from = static_cast<std::size_t>((*dimension_)[link.from]);
            (*input)[unit * width + from] = static_cast<float>(gain);
            (*bias)[unit] = static_cast<float>(-threshold);
            // The current token is cancelled so it cannot score against its successor; the
            // successors' overall size does not matter, the final layer norm rescales it.
            (*output)[from * hidden + unit] = static_cast<float>(-embeddingSize() / unitLevel);
            for (const auto& [token, weight] : link.to) {
                const auto to = static_cast<std::size_t>((*dimension_)[token]);
                (*output)[to * hidden + unit] = static_cast<float>(4.0 * weight / unitLevel);
            }
        }
        const auto replace = [&](const std::string& name, std::shared_ptr<std::vector<float>> values) {
            std::ranges::find(all, name, &Tensor::name)->fill = [values](std::size_t i) { return (*values)[i]; };
        };
        replace("decoder.blocks.0.mlp.0.weight", input);
        replace("decoder.blocks.0.mlp.0.bias", bias);
        replace("decoder.blocks.0.mlp.2.weight", output);
    }

    struct Link {
        int from;
        std::vector<std::pair<int, double>> to; // successors and their weights
    };

    TestModelGenerator::Shape shape_;
    bool scripted_;
    std::vector<Link> links_;
    std::shared_ptr<std::vector<int>> dimension_; // per token, -1 for those outside the table
};

std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

TestModelGenerator::TestModelGenerator(Shape shape, std::optional<std::string> script)
    : shape_(shape)
    , scripted_(script.has_value())
    , words_(script ? splitWords(*script) : std::vector<std::string>{})
{
    if (shape.state <= 0 || shape.heads <= 0 || shape.state % shape.heads != 0)
        throw std::invalid_argument("the state must be a positive multiple of the heads");
    if (shape.audioLayers <= 0 || shape.textLayers <= 0 || shape.textLayers == 2)
        throw std::invalid_argument("layer counts must be positive, and there must not be 2 text layers");
    if (std::ssize(words_) > maxScriptWords(shape))
        throw std::invalid_argument("the script has " + std::to_string(words_.size()) + " words; this shape carries "
            + std::to_string(maxScriptWords(shape)));
}

int TestModelGenerator::maxScriptWords(Shape shape)
{
    // Each token of the table needs its own dimension (the words and seven fixed tokens), and a
    // window's tokens must stay clear of whisper.cpp's repetition limit of n_text_ctx / 2 - 4.
    return std::max(0, std::min(shape.state - 7, textContext / 2 - 8));
}

void TestModelGenerator::write(const std::filesystem::path& path) const
{
    FileWriter out(path);
    out.value(ggmlMagic);
    for (const int v : {vocabularySize, audioContext, shape_.state, shape_.heads, shape_.audioLayers, textContext,
             shape_.state, shape_.heads, shape_.textLayers, melCount, mostlyF16})
        out.value(static_cast<std::int32_t>(v));

    out.value(static_cast<std::int32_t>(melCount));
    out.value(static_cast<std::int32_t>(fftBins));
    for (const float v : melFilters())
        out.value(v);

    out.value(static_cast<std::int32_t>(textTokenCount));
    for (const std::string& token : vocabulary(words_))
        out.text(token);

    for (const Tensor& t : Weights(shape_, scripted_, words_.size()).tensors())
        out.tensor(t);
    out.close();
}

} // namespace testsupport
