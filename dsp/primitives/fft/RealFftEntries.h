// The bodies of a build's checking entries, written once; the entry list (RealFftPrimitives.h)
// calls them. Included last inside the build's anonymous namespace; besides BuildSettings they use
// the build's zeroBytes(void*, std::size_t) and BuildSettings::mulConst (the vector primitives' constant
// multiply of the same build).

// The record and its tables in a block of the size query's record size: the record at the block's
// first 32-byte boundary, the bit-reversal table right behind it, then the core twiddles, the post-
// and the pre-processing tables, each at a 32-byte boundary.
void fftZeroRecord(RealFftSpec* record)
{
    zeroBytes(record, sizeof(RealFftSpec));
}

int initEntry(RealFftSpec** out, int order, int mode, int hint, void* recordBlock, void* initBuffer)
{
    if (out == nullptr)
        return fftStatus::nullPointer;
    if (order < 0 || order > 29)
        return fftStatus::badOrder;
    if (order < BuildSettings::firstOrder || order > BuildSettings::lastOrder)
        return fftStatus::badOrder; // not built yet: refused before anything is written
    if (recordBlock == nullptr)
        return fftStatus::nullPointer;
    auto* record = fftAlignUp(static_cast<RealFftSpec*>(recordBlock));
    fftZeroRecord(record);
    record->order = order;
    record->hint = hint;
    if (!fftValidScaling(mode))
        return fftStatus::badScaling;
    if (order >= 11 && initBuffer == nullptr)
        return fftStatus::nullPointer; // the identifier is still 0: the record stays unusable

    const int n = 1 << order;
    const float nf = static_cast<float>(n);
    if (mode == fftScaling::forwardByN || mode == fftScaling::inverseByN)
    {
        record->scaleForward = mode == fftScaling::forwardByN ? 1 : 0;
        record->scaleInverse = mode == fftScaling::inverseByN ? 1 : 0;
        record->scale = static_cast<float>(1.0 / n);
    }
    else if (mode == fftScaling::bothBySqrtN)
    {
        record->scaleForward = 1;
        record->scaleInverse = 1;
        // The processor's reciprocal square-root estimate and one Newton step.
        const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(nf)));
        record->scale = (((nf * y) * y) - 3.0f) * y * -0.5f;
    }
    if (isSmallOrder(order))
    {
        initSmallOrder(record);
        record->id = validRecordId;
        *out = record;
        return fftStatus::ok;
    }

    // Up to order 10 the constant 1024-point table serves; above, the order's own in the init buffer.
    SineTable sine{fftSineTable1024(), 10};
    if (order > 10)
    {
        float* own = fftAlignUp(static_cast<float*>(initBuffer));
        fftBuildSineTable(order, own);
        sine = {own, order};
    }
    const int m = order - 1;
    float* postTwiddles = nullptr;
    if (order > BuildSettings::lastCoreOrder)
        postTwiddles = fftSplitInit(record, m, sine);
    else
    {
        auto* bitReverse = reinterpret_cast<std::int32_t*>(record + 1);
        auto* coreTwiddles = static_cast<float*>(fftBuildBitReverse(m, bitReverse));
        postTwiddles = fftBuildCoreTwiddles(m, sine, coreTwiddles);
        record->bitReverse = bitReverse;
        record->coreTwiddles = coreTwiddles;
        record->workBytes = 8 * (n / 2);
    }
    float* preTwiddles = nullptr;
    if (order < BuildSettings::twoLevelOrder)
    {
        preTwiddles = fftBuildPostTwiddles(order, sine, postTwiddles);
        fftBuildPreTwiddles(order, sine, preTwiddles);
    }
    else
    {
        preTwiddles = buildTwoLevelTwiddles(order, sine, postTwiddles);
        buildTwoLevelTwiddles(order, sine, preTwiddles);
    }
    record->postTwiddles = postTwiddles;
    record->preTwiddles = preTwiddles;
    record->id = validRecordId; // last: only a complete record is valid
    *out = record;
    return fftStatus::ok;
}

// The checks of both transforms, then the work buffer: the caller's, aligned up, or a private one.
class TransformSetup
{
public:
    TransformSetup(const float* src, const float* dst, const RealFftSpec* record, void* workBuffer)
    {
        if (record == nullptr)
            status = fftStatus::nullPointer;
        else if (record->id != validRecordId)
            status = fftStatus::badRecord;
        else if (src == nullptr || dst == nullptr)
            status = fftStatus::nullPointer;
        else if (record->workBytes == 0)
            return; // the small orders need none
        else if (workBuffer != nullptr)
            work = fftAlignUp(static_cast<float*>(workBuffer));
        else if ((owned = static_cast<float*>(fftWorkAlloc(record->workBytes))) == nullptr)
            status = fftStatus::noWorkBuffer;
        else
            work = owned;
    }

    ~TransformSetup() { fftWorkFree(owned); }

    TransformSetup(const TransformSetup&) = delete;
    TransformSetup& operator=(const TransformSetup&) = delete;

    int status = fftStatus::ok;
    float* work = nullptr;

private:
    float* owned = nullptr;
};

// src times window, element by element, into dst (count floats); returns dst, which the
// transform then works on in place.
const float* windowInto(const float* src, const float* window, float* dst, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = src[i] * window[i];
    return dst;
}

// The complex transform of n values as the plain permutation into dst and one block kernel over
// them, with interleaved output.
template <int S>
void permutedBlockTransform(const RealFftSpec* record, const float* src, float* dst, std::size_t n, float* work)
{
    if (src == dst)
        fftBitReverseInPlace(dst, n, record->bitReverse);
    else
        fftBitReverseCopy(src, dst, n, record->bitReverse);
    blockKernel<S>(dst, n, record->coreTwiddles, work, interleavedOutput);
}

// The forward transform of src, or of src times window (element by element) when window is not null.
int forwardEntry(const float* src, const float* window, float* dst, const RealFftSpec* record, void* workBuffer)
{
    TransformSetup setup(src, dst, record, workBuffer);
    if (setup.status != fftStatus::ok)
        return setup.status;
    if (isSmallOrder(record->order))
    {
        smallForward(src, window, dst, record);
        return fftStatus::ok;
    }
    const int n = 1 << record->order;
    const std::size_t m = static_cast<std::size_t>(n / 2);
    if (record->order > BuildSettings::lastCoreOrder)
    {
        if (window != nullptr)
            src = windowInto(src, window, dst, 2 * m);
        fftLargeForward(record, src, dst, record->order - 1, setup.work);
    }
    else
    {
        if (record->order == BuildSettings::permutedBlockOrder)
            permutedBlockTransform<-1>(record, window != nullptr ? windowInto(src, window, dst, 2 * m) : src, dst, m,
                                       setup.work);
        else
            fftCoreForward(src, window, dst, m, record->coreTwiddles, record->bitReverse, setup.work);
        if (record->scaleForward != 0)
            BuildSettings::mulConst(record->scale, dst, n);
    }
    const float re = dst[0];
    const float im = dst[1];
    dst[0] = re + im;
    dst[1] = re - im;
    fftRealPostForward(dst, m, record->postTwiddles);
    return fftStatus::ok;
}

int inverseEntry(const float* src, float* dst, const RealFftSpec* record, void* workBuffer)
{
    TransformSetup setup(src, dst, record, workBuffer);
    if (setup.status != fftStatus::ok)
        return setup.status;
    if (isSmallOrder(record->order))
    {
        smallInverse(src, dst, record);
        return fftStatus::ok;
    }
    const int n = 1 << record->order;
    const std::size_t m = static_cast<std::size_t>(n / 2);
    const float dc = src[0];
    const float nyquist = src[1];
    fftRealPreInverse(src, dst, m, record->preTwiddles);
    dst[0] = dc + nyquist;
    dst[1] = dc - nyquist;
    if (record->order > BuildSettings::lastCoreOrder)
        fftLargeInverse(record, dst, dst, record->order - 1, setup.work);
    else
    {
        if (record->order == BuildSettings::permutedBlockOrder)
            permutedBlockTransform<1>(record, dst, dst, m, setup.work);
        else
            fftCoreInverse(dst, nullptr, dst, m, record->coreTwiddles, record->bitReverse, setup.work);
        if (record->scaleInverse != 0)
            BuildSettings::mulConst(record->scale, dst, n);
    }
    return fftStatus::ok;
}

int getSizeEntry(int order, int mode, int, int* recordBytes, int* initBytes, int* workBytes)
{
    const FftTableBytes large = order > BuildSettings::lastCoreOrder && order <= BuildSettings::lastOrder
                                    ? fftSplitSizes(order - 1)
                                    : FftTableBytes{};
    return fftRealSizes({BuildSettings::firstOrder, BuildSettings::lastOrder, BuildSettings::lastCoreOrder,
                         BuildSettings::complexLimit, BuildSettings::twoLevelOrder},
                        large, order, mode, recordBytes, initBytes, workBytes);
}
