/*
 * Turns a profile name and comma-separated text into a `ValueProfile` and evaluates it at a time
 * in seconds after start. Each kind keeps its numbers in `values_`, with `period_` for sine and
 * ramp and `step_` for list; `at` and `describe` switch on `kind_` to read them. `parse` checks
 * the count of numbers and the period, so a parsed sine or ramp never divides by zero, and it
 * gives a list a 1 s step.
 */
#include "value_profile.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace metersim {
namespace {

// Comma-separated finite numbers; nullopt when any field is not one.
std::optional<std::vector<double>> numbers(std::string_view text)
{
    std::vector<double> out;
    std::size_t start = 0;
    // The loop runs once past the last comma: "1,2" gives two fields, while empty text or a
    // trailing comma gives an empty field and fails.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string field(text.substr(start, comma - start));
        char* end = nullptr;
        const double v = std::strtod(field.c_str(), &end);
        // `strtod` must consume the whole field, so "1x" and "1 " are refused; `isfinite` refuses
        // inf and nan.
        if (field.empty() || *end != '\0' || !std::isfinite(v))
            return std::nullopt;
        out.push_back(v);
        start = comma + 1;
    }
    return out;
}

} // namespace

ValueProfile ValueProfile::constant(double value)
{
    ValueProfile p;
    p.kind_ = Kind::Constant;
    p.values_ = {value};
    return p;
}

ValueProfile ValueProfile::sine(double mean, double amplitude, double periodSeconds)
{
    ValueProfile p;
    p.kind_ = Kind::Sine;
    p.values_ = {mean, amplitude};
    p.period_ = periodSeconds;
    return p;
}

ValueProfile ValueProfile::ramp(double from, double to, double periodSeconds)
{
    ValueProfile p;
    p.kind_ = Kind::Ramp;
    p.values_ = {from, to};
    p.period_ = periodSeconds;
    return p;
}

ValueProfile ValueProfile::list(std::vector<double> values, double stepSeconds)
{
    ValueProfile p;
    p.kind_ = Kind::List;
    // An empty list becomes a single 0, so `at` always has a value to index.
    p.values_ = values.empty() ? std::vector<double>{0.0} : std::move(values);
    p.step_ = stepSeconds;
    return p;
}

std::optional<ValueProfile> ValueProfile::parse(std::string_view kind, std::string_view text,
                                                std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<ValueProfile> {
        if (error)
            *error = "--" + std::string(kind) + " " + std::string(text) + ": " + why;
        return std::nullopt;
    };
    const auto v = numbers(text);
    if (!v)
        return fail("expected comma-separated numbers");
    if (kind == "constant") {
        if (v->size() != 1)
            return fail("expected one value");
        return constant((*v)[0]);
    }
    if (kind == "sine" || kind == "ramp") {
        if (v->size() != 3)
            return fail("expected three numbers");
        if (!((*v)[2] > 0))
            return fail("the period must be positive");
        return kind == "sine" ? sine((*v)[0], (*v)[1], (*v)[2]) : ramp((*v)[0], (*v)[1], (*v)[2]);
    }
    // Any count of values; `numbers` never returns an empty vector.
    if (kind == "list")
        return list(*v, 1.0);
    return fail("no such profile");
}

double ValueProfile::at(double seconds) const
{
    switch (kind_) {
    case Kind::Constant:
        return values_[0];
    case Kind::Sine:
        return values_[0] + values_[1] * std::sin(2 * std::numbers::pi * seconds / period_);
    case Kind::Ramp: {
        // Negative times clamp to 0. From 0 to 10 over 4 s, at 5 s the phase is fmod(5,4)/4 =
        // 0.25, giving 2.5.
        const double phase = std::fmod(std::max(seconds, 0.0), period_) / period_;
        return values_[0] + (values_[1] - values_[0]) * phase;
    }
    case Kind::List: {
        // A step of 0 or less holds the first value. Otherwise, with three values and 1 s steps,
        // at 7.5 s steps = 7 and the index is 7 mod 3 = 1.
        const double steps = step_ > 0 ? std::floor(std::max(seconds, 0.0) / step_) : 0;
        const auto index = static_cast<std::size_t>(std::fmod(steps, double(values_.size())));
        return values_[index];
    }
    }
    // Reached only for a kind outside the enum.
    return 0;
}

std::string ValueProfile::describe() const
{
    std::ostringstream out;
    switch (kind_) {
    case Kind::Constant:
        out << "constant " << values_[0];
        break;
    case Kind::Sine:
        out << "sine " << values_[0] << " +- " << values_[1] << " every " << period_ << " s";
        break;
    case Kind::Ramp:
        out << "ramp " << values_[0] << " to " << values_[1] << " every " << period_ << " s";
        break;
    case Kind::List:
        out << "list of " << values_.size() << " values, " << step_ << " s each";
        break;
    }
    return out.str();
}

} // namespace metersim
