// oxCWeatherSystem: the scene node of rain, snow or dust: up to 1000 particles drifting through
// a cube that wraps around the node (normally hung under the camera), so the field follows the
// camera while each particle stays where it is in the world. Drawn in one call as device
// particles.
#pragma once

#include "oxcolour.h"
#include "oxdeviceparticle.h"
#include "oxlist.h"
#include "oxnode.h"
#include "oxrandom.h"
#include "oxvector.h"

#include <cstdint>
#include <memory>

class oxCTexture;

enum oxWeatherRenderMode : int32_t {
    OX_WEATHER_UNTEXTURED = 0,
    OX_WEATHER_TEXTURED = 1,
    OX_WEATHER_TEXTURED_ADDITIVE = 2 // texturing mode 3
};

// One particle; its position lies in 0..extent on each axis.
struct oxWeatherParticle {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    oxCColour colour;
    float size = 0.0f;
    float angle = 0.0f; // degrees
    float spin = 0.0f;  // degrees per second
    float opacity = 0.0f;
};

class oxCWeatherSystem : public oxCNode {
  public:
    static constexpr int kMaxParticles = 1000;

    oxCWeatherSystem();
    // Every setting, then particles of its own drawn from a generator of its own.
    oxCWeatherSystem(const oxCWeatherSystem& other);
    // Nodes are never assigned (see oxCNode).
    oxCWeatherSystem& operator=(const oxCWeatherSystem&) = delete;
    // Deletes the particles and the children.
    ~oxCWeatherSystem() override;

    // The weather block after its keyword; the children's blocks follow it when written.
    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_WEATHER; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "weather"; }
    // The cube from -boxSize to +boxSize.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // Moves the particles by the animation clock's delta, then updates the children (not while
    // hidden).
    void update() override;
    bool usesTexture(oxCTexture* texture, bool subtree) override;

    // At least 1; the particles are made again in the new cube.
    void setBoxSize(float size);
    float getBoxSize() const { return box_size; }
    float getExtent() const { return extent; }
    // 0..1000; a change makes the particles again, the current count changes nothing.
    void setParticleCount(int count);
    int getParticleCount() const { return particle_count; }

    // Each draws every particle's attributes again (positions stay).
    void setColour1(const oxCColour& c);
    void setColour2(const oxCColour& c);
    void setSize(float s);
    void setSpin(float s);
    void setOpacity(float o);
    void setVelocity(const oxCVector3d& v);
    void setVariation(float percent);
    const oxCColour& getColour1() const { return colour1; }
    const oxCColour& getColour2() const { return colour2; }
    float getSize() const { return size; }
    float getSpin() const { return spin; }
    float getOpacity() const { return opacity; }
    const oxCVector3d& getVelocity() const { return velocity; }
    float getVariation() const { return variation; }

    // These only store.
    void setTexture(oxCTexture* t) { texture = t; }
    void setSplashTexture(oxCTexture* t) { splash_texture = t; }
    void setRenderMode(oxWeatherRenderMode mode) { render_mode = mode; }
    oxCTexture* getTexture() const { return texture; }
    oxCTexture* getSplashTexture() const { return splash_texture; }
    oxWeatherRenderMode getRenderMode() const { return render_mode; }

    // The particles held, in order (read by tests and tools).
    int getNumParticles() const { return particles.count; }
    const oxWeatherParticle* getParticle(int i) const {
        return (i >= 0 && i < particles.count) ? particles[i] : nullptr;
    }
    // The device particles filled by the last draw.
    const oxCDeviceParticle* getDeviceParticles() const { return device_particles.get(); }

    void clear_particles();
    // One more particle at a random place in the cube, while fewer than 1000 exist.
    void create_particle();
    // A factor around 1 spread by the variation: (get(-variation, variation) + 100) / 100.
    float random_variation();
    void set_particle_attributes();
    void update_particles();

  private:
    void copySettings(const oxCWeatherSystem& other);
    // Deletes the particles and makes particle_count new ones with fresh attributes.
    void remakeParticles();

    oxCRandom random;
    oxCList<oxWeatherParticle*> particles;
    float box_size = 8.0f;
    float extent = 16.0f;
    std::unique_ptr<oxCDeviceParticle[]> device_particles;
    oxCTexture* texture = nullptr;
    oxCColour colour1;
    oxCColour colour2;
    float size = 0.02f;
    float spin = 0.0f;
    float opacity = 1.0f;
    oxCVector3d velocity{0.3f, -1.0f, 0.3f};
    float variation = 0.0f;
    int32_t particle_count = 0;
    oxWeatherRenderMode render_mode = OX_WEATHER_UNTEXTURED;
    oxCTexture* splash_texture = nullptr;
};
