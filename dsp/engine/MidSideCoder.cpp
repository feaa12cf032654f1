#include "dsp/engine/MidSideCoder.h"

#include "dsp/vector/VectorTable.h"

#include <algorithm>

bool MidSideCoder::init(int lengthIn)
{
    if (lengthIn < 1)
        return false;
    temp.allocate(lengthIn);
    length = lengthIn;
    return true;
}

void MidSideCoder::encode(Vector<float>& a, Vector<float>& b) noexcept
{
    const int n = std::min({a.getSize(), b.getSize(), length});
    if (n < 1)
        return;
    const tvrfVectorTable& t = tvrfTable();
    std::copy_n(b.getData(), n, temp.getData());
    std::copy_n(a.getData(), n, b.getData());
    t.add(a.getData(), temp.getData(), n);
    t.sub(b.getData(), temp.getData(), n);
}

void MidSideCoder::decode(Vector<float>& a, Vector<float>& b) noexcept
{
    const int n = std::min({a.getSize(), b.getSize(), length});
    if (n < 1)
        return;
    encode(a, b);
    const tvrfVectorTable& t = tvrfTable();
    t.mulConst(a.getData(), 0.5f, n);
    t.mulConst(b.getData(), 0.5f, n);
}
