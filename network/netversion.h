// netCVersion: the protocol version that machines compare before they play together (a
// session of another version is not listed). Invalid while either part is negative.
#pragma once

class netCVersion {
  public:
    netCVersion() = default;
    netCVersion(int major, int minor) : major_(major), minor_(minor) {}
    netCVersion(const netCVersion&) = default;
    netCVersion& operator=(const netCVersion&) = default;
    virtual ~netCVersion() = default;

    int getMajor() const { return major_; }
    int getMinor() const { return minor_; }
    void setMajor(int major) { major_ = major; }
    void setMinor(int minor) { minor_ = minor; }
    bool isValid() const { return major_ >= 0 && minor_ >= 0; }
    bool operator==(const netCVersion& other) const {
        return major_ == other.major_ && minor_ == other.minor_;
    }

  private:
    int major_ = -1;
    int minor_ = -1;
};
