#pragma once

// The picture library's exports: it carries the annotation toolbar's
// pictures as resources, and these few symbols beside them.
#ifdef _WIN32
#define NIMREL_API __declspec(dllexport)
#else
#define NIMREL_API __attribute__((visibility("default")))
#endif

class NIMREL_API Cnimrel {
public:
    Cnimrel();
    Cnimrel& operator=(const Cnimrel&);
};

extern NIMREL_API int nnimrel;

NIMREL_API int fnnimrel();
