#pragma once
// The record of Particle Flow sources and engines; it starts as a new RefAnim that remembers
// whether it stands for a source or for an engine.

#include "refanim/RefAnim.h"

class RefAnimPFSource : public RefAnim {
public:
    // One identifier for both variants; the type code tells them apart.
    static constexpr Class_ID kClassID{0x30016, 0};
    static constexpr int SourceTypeCode = 0x30016;
    static constexpr int EngineTypeCode = 0x30017;

    // sourceFlag > 0: a particle source; otherwise a particle engine.
    explicit RefAnimPFSource(int sourceFlag);

    Class_ID ClassID() override { return kClassID; }
    int GetTypeCode() override { return SourceFlag > 0 ? SourceTypeCode : EngineTypeCode; }
    WStr GetTypeName() override;

protected:
    int SourceFlag;
};

ClassDesc2* GetRefAnimPFSourceDesc();
