// The services of SumDivideServices.h for one build, from its bodies (SumDivideBodies.h in the
// namespace BUILD_NAMESPACE). Included at file scope with BUILD_SUFFIX (SSE41 or SSE3) and
// BUILD_NAMESPACE defined.

#define MELVORA_SERVICE_NAME(name, suffix) name##_##suffix
#define MELVORA_SERVICE(name, suffix) MELVORA_SERVICE_NAME(name, suffix)

__m128 MELVORA_SERVICE(divKernel, BUILD_SUFFIX)(__m128 divisors, __m128 dividends, __m128 ones,
                                                std::int32_t& zeroDivisor)
{
    return BUILD_NAMESPACE::divideGroup(divisors, dividends, ones, zeroDivisor);
}

FloatPairSum MELVORA_SERVICE(vecSumKernel, BUILD_SUFFIX)(const float*& data, std::int64_t count)
{
    return BUILD_NAMESPACE::sumEvenOdd<false>(data, count);
}

FloatPairSum MELVORA_SERVICE(vecSumKernel_Aligned, BUILD_SUFFIX)(const float*& data, std::int64_t count)
{
    return BUILD_NAMESPACE::sumEvenOdd<true>(data, count);
}

#undef MELVORA_SERVICE
#undef MELVORA_SERVICE_NAME
