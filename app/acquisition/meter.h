// The two meters: meter 1 on MSComm1, meter 2 on MSComm2.
#pragma once

#include <array>
#include <cstddef>

namespace pelmora {

enum class Meter { One, Two };

inline constexpr std::array<Meter, 2> kBothMeters{Meter::One, Meter::Two};

// The place of a meter in anything kept per meter: 0 for meter 1, 1 for meter 2.
constexpr std::size_t indexOf(Meter meter)
{
    return meter == Meter::One ? 0 : 1;
}

// The meter's number as the operator reads it: 1 or 2.
constexpr int numberOf(Meter meter)
{
    return meter == Meter::One ? 1 : 2;
}

} // namespace pelmora
