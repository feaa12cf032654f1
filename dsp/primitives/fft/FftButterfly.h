// Complex values in lanes and the 4-point butterfly, shared by the passes of the real FFT's direct
// core and of the FFT variant kernels. Included inside a build's anonymous namespace after its lane
// types; L is a lane type (FftSseLanes, FftAvxLanes), S the sign of the exponent: -1 forward, +1
// inverse.

// As many complex values as L has lanes, their real parts in one register, the imaginary in another.
template <class L>
struct Cx
{
    typename L::Reg re;
    typename L::Reg im;
};

template <class L>
Cx<L> add(Cx<L> a, Cx<L> b)
{
    return {L::add(a.re, b.re), L::add(a.im, b.im)};
}

template <class L>
Cx<L> sub(Cx<L> a, Cx<L> b)
{
    return {L::sub(a.re, b.re), L::sub(a.im, b.im)};
}

// y[q] = sum_j a_j (S i)^(jq): two sums and two differences first; the turn by S i is a swap of the
// parts folded into the last additions, without a multiply.
template <class L, int S>
void butterfly4(Cx<L> a0, Cx<L> a1, Cx<L> a2, Cx<L> a3, Cx<L>* y)
{
    const Cx<L> s02 = add(a0, a2);
    const Cx<L> d02 = sub(a0, a2);
    const Cx<L> s13 = add(a1, a3);
    const Cx<L> d13 = sub(a1, a3);
    y[0] = add(s02, s13);
    y[2] = sub(s02, s13);
    if constexpr (S < 0)
    {
        y[1] = {L::add(d02.re, d13.im), L::sub(d02.im, d13.re)};
        y[3] = {L::sub(d02.re, d13.im), L::add(d02.im, d13.re)};
    }
    else
    {
        y[1] = {L::sub(d02.re, d13.im), L::add(d02.im, d13.re)};
        y[3] = {L::add(d02.re, d13.im), L::sub(d02.im, d13.re)};
    }
}

// sqrt(1/2) one unit in the last place above the nearest float (0x3F3504F4), by which the radix-8
// passes turn: only with it do their results agree bit for bit with the values they must give. The
// large transform of the real FFT passes the nearest float to its cross stages instead.
constexpr float rootHalf = 0.70710683f;
