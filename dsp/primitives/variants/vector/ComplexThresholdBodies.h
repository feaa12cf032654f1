// Magnitude thresholds of complex elements, written once for every build. Included inside a
// build's anonymous namespace after VariantLanes.h. Every decision compares squared magnitudes;
// elements go one by one, except the float rescale, whose groups share their factors' fate.

// ---- CI16: exact squares, replacement or rescale in double ----

std::int64_t squaredMagnitude16(const std::int16_t* e)
{
    return std::int64_t{e[0]} * e[0] + std::int64_t{e[1]} * e[1];
}

template <bool above>
void thresholdValue16(const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t level, const std::int16_t* value)
{
    const auto l = static_cast<std::int16_t>(level);
    const std::int64_t squaredLevel = std::int64_t{l} * l;
    const std::int16_t re = value[0], im = value[1];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int64_t m = squaredMagnitude16(src + 2 * i);
        const bool replace = above ? m > squaredLevel : m < squaredLevel;
        dst[2 * i] = replace ? re : src[2 * i];
        dst[2 * i + 1] = replace ? im : src[2 * i + 1];
    }
}

// |c| f + k truncated and limited to 32767, with c's sign: k forgives products just short of an
// integer (above: rounds toward zero, the magnitude not passing the level) or rounds away from zero
// unless just past one (below: the magnitude reaching the level).
std::int16_t rescaled16(std::int16_t c, double f, double k)
{
    const double a = (c < 0 ? -static_cast<double>(c) : static_cast<double>(c)) * f + k;
    const auto t = static_cast<std::int32_t>(a < 32767.0 ? a : 32767.0);
    return static_cast<std::int16_t>(c >= 0 ? t : -t);
}

void thresholdRescale16(std::int32_t level, const std::int16_t* src, std::int16_t* dst, std::int32_t count, std::int32_t flag)
{
    const auto l = static_cast<std::int16_t>(level);
    const std::int64_t squaredLevel = std::int64_t{l} * l;
    const bool above = flag != 0;
    const double k = above ? 1.25e-11 : 0.9999999999582077; // bits 3DAB7CDFD9D7BDBB and 3FEFFFFFFFFA4190
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int16_t re = src[2 * i], im = src[2 * i + 1];
        const std::int64_t m = squaredMagnitude16(src + 2 * i);
        std::int16_t newRe = re, newIm = im;
        if (above ? m > squaredLevel : m < squaredLevel)
        {
            if (m == 0) // below only: (0, 0) becomes the level itself, a negative one included
            {
                newRe = l;
                newIm = 0;
            }
            else
            {
                const double f = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(static_cast<double>(squaredLevel) / static_cast<double>(m))));
                newRe = rescaled16(re, f, k);
                newIm = rescaled16(im, f, k);
            }
        }
        dst[2 * i] = newRe;
        dst[2 * i + 1] = newIm;
    }
}

// ---- CF64: squares in double ----

double squaredMagnitude64(const double* e)
{
    const double re2 = e[0] * e[0];
    return re2 + e[1] * e[1];
}

// Replaced when m < L^2 (below; a NaN m stays) or unless m <= L^2 (above; a NaN m is replaced).
// Only replaced elements are written, so in place the others stay untouched.
template <bool above>
void thresholdValue64(const double* src, double* dst, std::int32_t count, const double* level, const double* value)
{
    const double squaredLevel = *level * *level;
    const double re = value[0], im = value[1];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const double m = squaredMagnitude64(src + 2 * i);
        const bool replace = above ? !(m <= squaredLevel) : m < squaredLevel;
        if (replace)
        {
            dst[2 * i] = re;
            dst[2 * i + 1] = im;
        }
        else if (src != dst)
        {
            dst[2 * i] = src[2 * i];
            dst[2 * i + 1] = src[2 * i + 1];
        }
    }
}

// Above: L^2 < m; below: not (L^2 <= m), so a NaN m is selected and comes out NaN in both parts.
// A selected zero (below) takes the level as its real part and keeps its imaginary part.
void thresholdRescale64(const double* level, const double* src, double* dst, std::int32_t count, std::int32_t flag)
{
    const double l = *level;
    const double squaredLevel = l * l;
    const bool above = flag != 0;
    for (std::int32_t i = 0; i < count; ++i)
    {
        double re = src[2 * i], im = src[2 * i + 1];
        const double m = squaredMagnitude64(src + 2 * i);
        if (above ? squaredLevel < m : !(squaredLevel <= m))
        {
            if (m == 0)
                re = l;
            else
            {
                const double f = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(squaredLevel / m)));
                re *= f;
                im *= f;
            }
        }
        dst[2 * i] = re;
        dst[2 * i + 1] = im;
    }
}

// ---- CF32: replacement per element, rescale by groups ----

float squaredMagnitude32(const float* e)
{
    const float re2 = e[0] * e[0];
    return re2 + e[1] * e[1];
}

template <bool above>
void thresholdValue32(const float* src, float* dst, std::int32_t count, const float* level, const float* value)
{
    const float squaredLevel = *level * *level;
    const float re = value[0], im = value[1];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const float m = squaredMagnitude32(src + 2 * i);
        const bool replace = above ? !(m <= squaredLevel) : m < squaredLevel;
        dst[2 * i] = replace ? re : src[2 * i];
        dst[2 * i + 1] = replace ? im : src[2 * i + 1];
    }
}

struct FloatRescale
{
    float half;         // L 0.5
    float squaredLevel; // L L
    bool above;         // flag == 1
};

// One group of up to four elements. Untouched groups are copied (not written at all in place);
// in a touched group every element is multiplied by its factor f = (r h)(3 - (x r) r), r the
// estimate of x = m for selected elements and L^2 for the others, so the others change in their
// last bits. Below, zero elements leave the selection and their real part becomes re + (h + h),
// while the group's other real parts get +0 added (a -0 turns +0).
void rescaleGroup32(const float* src, float* dst, std::int32_t size, const FloatRescale& r)
{
    float m[4];
    bool selected[4];
    bool any = false, anyZero = false;
    for (std::int32_t e = 0; e < size; ++e)
    {
        m[e] = squaredMagnitude32(src + 2 * e);
        selected[e] = r.above ? r.squaredLevel < m[e] : !(r.squaredLevel <= m[e]);
        any = any || selected[e];
        anyZero = anyZero || (selected[e] && m[e] == 0.0f);
    }
    if (!any)
    {
        if (src != dst)
            copyElements(dst, src, 2 * size);
        return;
    }
    float re[4], im[4];
    for (std::int32_t e = 0; e < size; ++e)
    {
        re[e] = src[2 * e];
        im[e] = src[2 * e + 1];
        if (!r.above && anyZero)
        {
            const bool zero = selected[e] && m[e] == 0.0f;
            re[e] = re[e] + (zero ? r.half + r.half : 0.0f);
            selected[e] = selected[e] && !zero;
        }
    }
    for (std::int32_t e = 0; e < size; ++e)
    {
        const float x = selected[e] ? m[e] : r.squaredLevel;
        const float estimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
        const float f = (estimate * r.half) * (3.0f - (x * estimate) * estimate);
        dst[2 * e] = re[e] * f;
        dst[2 * e + 1] = im[e] * f;
    }
}

// Groups: one element first when the source lies 8 bytes past a 16-byte boundary, then fours,
// then a two and a one, so the grouping (and with it the last bits) follows the source address.
void thresholdRescale32(const float* level, const float* src, float* dst, std::int32_t count, std::int32_t flag)
{
    const FloatRescale r{*level * 0.5f, *level * *level, flag == 1};
    std::int32_t i = 0;
    if ((reinterpret_cast<std::uintptr_t>(src) & 15u) == 8u)
    {
        rescaleGroup32(src, dst, 1, r);
        i = 1;
    }
    for (; i + 4 <= count; i += 4)
        rescaleGroup32(src + 2 * i, dst + 2 * i, 4, r);
    if (i + 2 <= count)
    {
        rescaleGroup32(src + 2 * i, dst + 2 * i, 2, r);
        i += 2;
    }
    if (i < count)
        rescaleGroup32(src + 2 * i, dst + 2 * i, 1, r);
}
