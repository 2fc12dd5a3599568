// How a virtual meter's reading changes with time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace metersim {

class ValueProfile
{
public:
    enum class Kind { Constant, Sine, Ramp, List };

    static ValueProfile constant(double value);
    // mean + amplitude * sin(2 pi t / period)
    static ValueProfile sine(double mean, double amplitude, double periodSeconds);
    // From `from` up to `to` over one period, then again from `from`.
    static ValueProfile ramp(double from, double to, double periodSeconds);
    // Each value for `stepSeconds`, then the next, round and round.
    static ValueProfile list(std::vector<double> values, double stepSeconds);

    // "constant" "V", "sine" "MEAN,AMPLITUDE,PERIOD", "ramp" "FROM,TO,PERIOD",
    // "list" "V1,V2,..." (step 1 s). nullopt, with *error set, when the text does not fit.
    static std::optional<ValueProfile> parse(std::string_view kind, std::string_view text,
                                             std::string* error);

    double at(double seconds) const;
    Kind kind() const { return kind_; }
    void setStep(double seconds) { step_ = seconds; }
    std::string describe() const;

private:
    Kind kind_ = Kind::Constant;
    std::vector<double> values_{0.0};
    double period_ = 1;
    double step_ = 1;
};

} // namespace metersim
