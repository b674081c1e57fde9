// oxCKeyframeList: the engine's vertex animation resource: a fixed number of keyframes, each a
// full set of vertex positions (plain floats, or packed into one word per vertex within a
// box), and named sequences that play a chosen series of keyframes. The morph node prepares a
// list for its mesh with init, then each frame asks for the box of a sequence at a phase and
// writes the blended positions into the mesh through its vertex map. Copies are deep: each list
// owns its arrays and sequences.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxname.h"
#include "oxvector.h"

#include <cstdint>

class oxCMesh;
class oxCScript;

class oxCKeyframeSequence {
  public:
    oxCKeyframeSequence();
    oxCKeyframeSequence(const oxCKeyframeSequence& other);
    oxCKeyframeSequence& operator=(const oxCKeyframeSequence& other);
    ~oxCKeyframeSequence();

    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }
    int getFrameCount() const { return frame_count; }
    // The keyframe (0-based) of entry i; 0 outside the sequence.
    int getFrame(int i) const;
    bool isLooping() const { return loop; }
    float getRate() const { return rate; }

    // n entries of keyframe 0 (n <= 0: none); false when they cannot be allocated.
    bool setFrameCount(int n);
    // Ignored outside the sequence.
    void setFrame(int i, int keyframe);
    void setLooping(bool on) { loop = on; }
    void setRate(float r) { rate = r; }

    // The entries a and b of the sequence that phase t (0..1) blends, and the fraction f of b.
    void choose(float t, int& a, int& b, float& f) const;

    // The sequence block after its keyword. Keyframe numbers are not checked against the list,
    // whose size may come later: the list checks each where it uses it.
    bool readScript(oxCScript* script);
    bool writeScript(oxCScript* script) const;

  private:
    oxCName name;
    int frame_count = 0;
    uint16_t* frames = nullptr;
    bool loop = false;
    float rate = 1.0f;
};

class oxCKeyframeList {
  public:
    // 1/1023, as the packed quanta decode.
    static constexpr float kQuantum = 0.0009775171f;

    oxCKeyframeList();
    oxCKeyframeList(const oxCKeyframeList& other);
    oxCKeyframeList& operator=(const oxCKeyframeList& other);
    ~oxCKeyframeList();

    oxCName& getName() { return name; }
    const oxCName& getName() const { return name; }
    int getNumSequences() const { return sequences.count; }
    // 0 <= i < getNumSequences(); null outside.
    oxCKeyframeSequence* getSequence(int i) const;
    int getFrameCount() const { return frame_count; }
    int getVertexCount() const { return vertex_count; }
    bool isCompressed() const { return compressed; }
    const oxCVector3d& getMinimum() const { return minimum; }
    const oxCVector3d& getExtent() const { return extent; }

    // Building in code. setSize keeps the form, setRange switches to the packed form; both
    // drop the positions (all zero afterwards) and answer false, leaving an empty list, when the
    // counts are negative, too large or cannot be allocated.
    bool setSize(int frames, int vertices);
    bool setRange(const oxCVector3d& minimum, const oxCVector3d& extent);
    // Ignored outside the list or in the other form.
    void setPosition(int frame, int vertex, const oxCVector3d& position);
    void setPackedWord(int frame, int vertex, uint32_t word);
    // Decoded in either form; (0, 0, 0) outside the list.
    oxCVector3d getPosition(int frame, int vertex) const;
    uint32_t getPackedWord(int frame, int vertex) const;
    // The list takes ownership.
    void addSequence(oxCKeyframeSequence* sequence);
    // Keyframe k's box from init; an empty box outside the list.
    oxCBox3d getFrameBox(int frame) const;

    // Fills the keyframes' boxes from the mesh; the mesh then shows keyframe 0.
    void init(oxCMesh* mesh);
    // The box of a sequence at phase t (init must have run); an empty box for a sequence
    // outside the list.
    oxCBox3d getBoundingBox(int sequence, float t) const;
    // Writes the blended positions of the sequence at phase t into the mapped vertices of the
    // mesh. Map entries that name no vertex of the list are skipped.
    void updateMesh(oxCMesh* mesh, int sequence, float t);

    // The kflist block after its keyword (name through the reading scene's translation). Counts
    // and positions are checked: a record that does not fit the list is a script error.
    bool readScript(oxCScript* script);
    bool writeScript(oxCScript* script);

    static uint32_t pack(int qx, int qy, int qz);

  private:
    void freeData();
    void copyFrom(const oxCKeyframeList& other);
    bool allocate();
    // Keyframe entry of a sequence entry, checked against the list.
    int keyframeOf(const oxCKeyframeSequence* sequence, int entry) const;
    oxCVector3d decode(uint32_t word) const;

    oxCName name;
    int frame_count = 0;
    int vertex_count = 0;
    bool compressed = false;
    oxCVector3d* positions = nullptr;
    uint32_t* packed = nullptr;
    oxCVector3d minimum{0.0f, 0.0f, 0.0f};
    oxCVector3d extent{0.0f, 0.0f, 0.0f};
    oxCBox3d* frame_boxes = nullptr;
    oxCList<oxCKeyframeSequence*> sequences;
};
