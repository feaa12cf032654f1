// Single floats through memcpy, so that arrays need not even be 4-byte aligned. Included inside a
// per-set anonymous namespace after <cstring>.
float loadOne(const float* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void storeOne(float* p, float f)
{
    std::memcpy(p, &f, sizeof f);
}
