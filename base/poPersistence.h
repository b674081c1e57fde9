// poCPersistence: the base of every class an archive can write and read back. A persistent
// class writes and reads its fields in one serialize (the direction given by `loading`), has a
// version that the archive checks on reading, and a factory registered under its class name
// (poDynCreate.h) so that an archive can make it again.
#pragma once

class poCArchive;

class poCPersistence {
  public:
    virtual void serialize(poCArchive& archive, bool loading) = 0;
    virtual short version() const { return 0; }
    virtual ~poCPersistence() = default;
};
