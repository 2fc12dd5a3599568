#include "measurement/iv_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelmora {

std::optional<IvFit> fitIv(std::span<const IvPoint> points)
{
    std::vector<IvPoint> used;
    used.reserve(points.size());
    for (const IvPoint& point : points)
        if (std::isfinite(point.amperes) && std::isfinite(point.volts))
            used.push_back(point);

    std::vector<double> currents;
    currents.reserve(used.size());
    for (const IvPoint& point : used)
        currents.push_back(point.amperes);
    std::sort(currents.begin(), currents.end());
    if (static_cast<std::size_t>(std::unique(currents.begin(), currents.end()) - currents.begin()) <
        kFewestFitCurrents)
        return std::nullopt;

    // Sums about the means: readings of a few volts at some milliamperes lose nothing to the
    // squares of their raw values.
    const auto n = static_cast<double>(used.size());
    double meanI = 0;
    double meanV = 0;
    for (const IvPoint& point : used) {
        meanI += point.amperes;
        meanV += point.volts;
    }
    meanI /= n;
    meanV /= n;
    double sII = 0;
    double sIV = 0;
    double sVV = 0;
    for (const IvPoint& point : used) {
        const double di = point.amperes - meanI;
        const double dv = point.volts - meanV;
        sII += di * di;
        sIV += di * dv;
        sVV += dv * dv;
    }
    // Distinct currents so close that their spread is lost to rounding fit no line either.
    if (!(sII > 0) || !std::isfinite(sII) || !std::isfinite(sIV) || !std::isfinite(sVV))
        return std::nullopt;

    const double slope = sIV / sII;
    IvFit fit;
    fit.emf = meanV - slope * meanI;
    fit.internalResistance = -slope;
    fit.points = used.size();
    double residual = 0;
    for (const IvPoint& point : used) {
        const double off = point.volts - (fit.emf + slope * point.amperes);
        residual += off * off;
    }
    fit.rSquared = sVV > 0 ? std::clamp(1 - residual / sVV, 0.0, 1.0) : 1.0;
    return fit;
}

} // namespace pelmora
