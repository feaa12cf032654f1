// The real-spectrum post-processing (forward) and pre-processing (inverse), written once for every
// build on its Lanes: one scalar formula per bin, so every build gives the same bits whatever its
// width. Included after RealFftTables.h.
//
// Bins pair as (k, M - k) for k = 1 .. M/2; a step takes V bins from each end. Within each 128-bit
// half, lanes hold the bins in the tables' order (k+1, k, k+3, k+2; the eight-lane build: k+1, k,
// k+5, k+4 | k+3, k+2, k+7, k+6), facing their partners M-k-1, M-k, ... All values of a step are
// read before any is written, so both operations work in place; elements 0 and 1 are never
// touched. M >= 2V.

static_assert(std::size_t{8} >= V, "from order 5 (M = 16) on, the M/2 bins of each end fill whole steps");

struct SpectrumStep
{
    Reg frontRe, frontIm; // bins from k
    Reg backRe, backIm;   // their partners, up to M-k
};

SpectrumStep loadStep(const float* front, const float* back)
{
    const Reg f0 = Lanes::loadUnaligned(front);
    const Reg f1 = Lanes::loadUnaligned(front + V);
    const Reg b0 = Lanes::swapHalves(Lanes::loadUnaligned(back));
    const Reg b1 = Lanes::swapHalves(Lanes::loadUnaligned(back + V));
    return {Lanes::shuffle<_MM_SHUFFLE(0, 2, 0, 2)>(f0, f1), Lanes::shuffle<_MM_SHUFFLE(1, 3, 1, 3)>(f0, f1),
            Lanes::shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(b1, b0), Lanes::shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(b1, b0)};
}

void storeStep(float* front, float* back, Reg frontRe, Reg frontIm, Reg backRe, Reg backIm)
{
    const Reg f0 = Lanes::unpackLow(frontRe, frontIm); // per half: bins k+1, k
    const Reg f1 = Lanes::unpackHigh(frontRe, frontIm);
    Lanes::storeUnaligned(front, Lanes::shuffle<_MM_SHUFFLE(1, 0, 3, 2)>(f0, f0));
    Lanes::storeUnaligned(front + V, Lanes::shuffle<_MM_SHUFFLE(1, 0, 3, 2)>(f1, f1));
    // Written last: where the two ends meet (bin M/2), the partner's value stands.
    Lanes::storeUnaligned(back + V, Lanes::swapHalves(Lanes::unpackLow(backRe, backIm)));
    Lanes::storeUnaligned(back, Lanes::swapHalves(Lanes::unpackHigh(backRe, backIm)));
}

// The two values of V table entries, as vectors of first and of second values.
static_assert(!BuildSettings::blockedSpectrumTables || V == 4,
              "the blocked layout holds four first values, then four second");
void loadEntries(const float* table, Reg& first, Reg& second)
{
    const Reg a = Lanes::load(table);
    const Reg b = Lanes::load(table + V);
    if constexpr (BuildSettings::blockedSpectrumTables)
    {
        first = a;
        second = b;
    }
    else
    {
        first = Lanes::shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(a, b);
        second = Lanes::shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(a, b);
    }
}

// Z (the complex transform of the samples read as M pairs) to the packed spectrum, bins 1 .. M-1:
// with A = Z[k], Z = Z[M-k], D = (A.re - Z.re, A.im + Z.im) and P = D (t1 - i t0),
// X[k] = (Z.re + P.re, P.im - Z.im) and X[M-k] = (A.re - P.re, P.im - A.im).
void postForwardSingleLevel(float* buffer, std::size_t m, const float* table)
{
    for (std::size_t k = 1; k <= m / 2; k += V, table += 2 * V)
    {
        float* front = buffer + 2 * k;
        float* back = buffer + 2 * (m - k - (V - 1));
        const SpectrumStep x = loadStep(front, back);
        Reg t0;
        Reg t1;
        loadEntries(table, t0, t1);
        const Reg dRe = Lanes::sub(x.frontRe, x.backRe);
        const Reg dIm = Lanes::add(x.frontIm, x.backIm);
        const Reg pRe = Lanes::add(Lanes::mul(t1, dRe), Lanes::mul(t0, dIm));
        const Reg pIm = Lanes::sub(Lanes::mul(t1, dIm), Lanes::mul(t0, dRe));
        storeStep(front, back, Lanes::add(x.backRe, pRe), Lanes::sub(pIm, x.backIm), Lanes::sub(x.frontRe, pRe),
                  Lanes::sub(pIm, x.frontIm));
    }
}

// The packed spectrum's bins 1 .. M-1 to twice the Z of the forward direction: with A = X[k],
// Z = X[M-k], S = (A.re + Z.re, A.im - Z.im), D = (A.re - Z.re, A.im + Z.im) and
// Q = (w1 D.re - w0 D.im, w1 D.im + w0 D.re), Z'[k] = S + Q and Z'[M-k] = (S.re - Q.re, Q.im - S.im);
// one step of V bins with their turns (w0, w1).
void preInverseStep(const float* src, float* dst, std::size_t m, std::size_t k, Reg w0, Reg w1)
{
    const SpectrumStep x = loadStep(src + 2 * k, src + 2 * (m - k - (V - 1)));
    const Reg sRe = Lanes::add(x.frontRe, x.backRe);
    const Reg sIm = Lanes::sub(x.frontIm, x.backIm);
    const Reg dRe = Lanes::sub(x.frontRe, x.backRe);
    const Reg dIm = Lanes::add(x.frontIm, x.backIm);
    const Reg qRe = Lanes::sub(Lanes::mul(w1, dRe), Lanes::mul(w0, dIm));
    const Reg qIm = Lanes::add(Lanes::mul(w1, dIm), Lanes::mul(w0, dRe));
    storeStep(dst + 2 * k, dst + 2 * (m - k - (V - 1)), Lanes::add(sRe, qRe), Lanes::add(sIm, qIm),
              Lanes::sub(sRe, qRe), Lanes::sub(qIm, sIm));
}

void preInverseSingleLevel(const float* src, float* dst, std::size_t m, const float* table)
{
    for (std::size_t k = 1; k <= m / 2; k += V, table += 2 * V)
    {
        Reg w0;
        Reg w1;
        loadEntries(table, w0, w1);
        preInverseStep(src, dst, m, k, w0, w1);
    }
}

// Two-level tables: bin 1024 j + r turns by coarse entry j times fine entry r, both (cos, -sin).
template <typename Step>
void forEachTwoLevelStep(std::size_t m, const float* table, Step step)
{
    const float* coarse = table + 2 * fftFineEntries;
    for (std::size_t run = 0; run < m / (2 * fftFineEntries); ++run)
    {
        const Reg cRe = Lanes::broadcast(coarse[2 * run]);
        const Reg cIm = Lanes::broadcast(coarse[2 * run + 1]);
        const float* fine = table;
        for (std::size_t r = 1; r <= fftFineEntries; r += V, fine += 2 * V)
        {
            Reg fRe;
            Reg fIm;
            loadEntries(fine, fRe, fIm);
            step(fftFineEntries * run + r, Lanes::sub(Lanes::mul(cRe, fRe), Lanes::mul(cIm, fIm)),
                 Lanes::add(Lanes::mul(cRe, fIm), Lanes::mul(cIm, fRe)));
        }
    }
}

// As postForwardSingleLevel with W = e^(-i theta) from the two-level table: with a = A/2 and y = Z/2,
// S = (a.re + y.re, a.im - y.im), D = (a.re - y.re, a.im + y.im), P = -i W D,
// X[k] = S + P and X[M-k] = (S.re - P.re, P.im - S.im).
void postForwardTwoLevel(float* buffer, std::size_t m, const float* table)
{
    const Reg half = Lanes::broadcast(0.5f);
    forEachTwoLevelStep(m, table,
                        [&](std::size_t k, Reg wRe, Reg wIm)
                        {
                            float* front = buffer + 2 * k;
                            float* back = buffer + 2 * (m - k - (V - 1));
                            const SpectrumStep x = loadStep(front, back);
                            const Reg aRe = Lanes::mul(half, x.frontRe);
                            const Reg aIm = Lanes::mul(half, x.frontIm);
                            const Reg yRe = Lanes::mul(half, x.backRe);
                            const Reg yIm = Lanes::mul(half, x.backIm);
                            const Reg sRe = Lanes::add(aRe, yRe);
                            const Reg sIm = Lanes::sub(aIm, yIm);
                            const Reg dRe = Lanes::sub(aRe, yRe);
                            const Reg dIm = Lanes::add(aIm, yIm);
                            const Reg pRe = Lanes::add(Lanes::mul(wIm, dRe), Lanes::mul(wRe, dIm));
                            const Reg pIm = Lanes::sub(Lanes::mul(wIm, dIm), Lanes::mul(wRe, dRe));
                            storeStep(front, back, Lanes::add(sRe, pRe), Lanes::add(sIm, pIm), Lanes::sub(sRe, pRe),
                                      Lanes::sub(pIm, sIm));
                        });
}

// As preInverseSingleLevel with (w0, w1) = W from the two-level table.
void preInverseTwoLevel(const float* src, float* dst, std::size_t m, const float* table)
{
    forEachTwoLevelStep(m, table, [&](std::size_t k, Reg w0, Reg w1) { preInverseStep(src, dst, m, k, w0, w1); });
}

// The build's threshold order decides the tables' form, so m alone picks the pass.
constexpr std::size_t twoLevelFromM = std::size_t{1} << (BuildSettings::twoLevelOrder - 1);

void fftRealPostForward(float* buffer, std::size_t m, const float* table)
{
    if (m < twoLevelFromM)
        postForwardSingleLevel(buffer, m, table);
    else
        postForwardTwoLevel(buffer, m, table);
}

void fftRealPreInverse(const float* src, float* dst, std::size_t m, const float* table)
{
    if (m < twoLevelFromM)
        preInverseSingleLevel(src, dst, m, table);
    else
        preInverseTwoLevel(src, dst, m, table);
}
