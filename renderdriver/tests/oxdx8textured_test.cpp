// 3-D drawing with the engine's textured materials through this driver: quads drawn textured,
// alpha-tested, blended and additive over a striped background, and a sprite and tiled
// particles from a texture atlas. Compared with golden images.
#include "dx8scene.h"
#include "oxdeviceparticle.h"
#include "oxmaterial.h"
#include "oxtexture.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using dx8scene::vertex;

// The engine's texture file names are short: the pictures are written into the working folder.
class DX8Textured : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        const char* home = std::getenv("JX_HOME");
        std::filesystem::current_path(home && *home ? home : ".");
        DX8Module::SetUp();
    }
    void TearDown() override {
        DX8Module::TearDown();
        std::filesystem::current_path(previousFolder);
    }
    // A texture of a picture written to `file`, kept at 8 bits a channel.
    static void makeTexture(oxCTexture& texture, const char* file,
                            const std::vector<uint8_t>& tga) {
        ASSERT_TRUE(dx8tga::writeFile(file, tga));
        texture.setPixelFormat(OX_PIXEL_A8R8G8B8);
        texture.setSize(OX_TEXTURE_SIZE_64);
        texture.setFilename(file);
    }
    void quad(float x, float y, float half, float z, oxCColour colour) {
        ctx->drawQuad3d(vertex(x - half, y + half, z, colour, 0, 0),
                        vertex(x + half, y + half, z, colour, 1, 0),
                        vertex(x + half, y - half, z, colour, 1, 1),
                        vertex(x - half, y - half, z, colour, 0, 1));
    }
    std::filesystem::path previousFolder;
};

// 64 x 64: an orange and cream checker of 8-pixel cells inside a dark frame; alpha 255 within
// 20 pixels of the centre, falling to 0 at 28 pixels, 0 beyond.
std::vector<uint8_t> disc() {
    return dx8tga::colour32(64, 64, [](int x, int y) {
        const bool frame = x < 2 || y < 2 || x > 61 || y > 61;
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        oxCColour c = frame   ? oxCColour(60, 30, 10, 0)
                      : light ? oxCColour(255, 240, 200, 0)
                              : oxCColour(255, 140, 0, 0);
        const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
        const float a = r <= 20.0f ? 255.0f : r >= 28.0f ? 0.0f : 255.0f * (28.0f - r) / 8.0f;
        c.setAlpha(int(a));
        return c;
    });
}

// 64 x 64 in 4 x 4 tiles of 16 pixels, tile t in colour t, each with a white mark in its top
// left corner and a black one in its top right, so that turned or mirrored tiles show.
std::vector<uint8_t> atlas() {
    return dx8tga::colour32(64, 64, [](int x, int y) {
        const int t = (y / 16) * 4 + x / 16;
        const int tx = x % 16, ty = y % 16;
        if (ty < 5 && tx < 5)
            return oxCColour(255, 255, 255, 255);
        if (ty < 3 && tx > 12)
            return oxCColour(0, 0, 0, 255);
        return oxCColour(40 + 13 * t, 255 - 15 * t, (t * 97) % 256, 255);
    });
}

TEST_F(DX8Textured, GoldenImageOfTexturedAlphaTestedBlendedAndAdditiveQuads) {
    oxCTexture pattern;
    makeTexture(pattern, "disc.tga", disc());

    // Background: vertical stripes, vertex colours only.
    oxCMaterial stripes;
    stripes.setShadingMode(OX_SHADING_VERTEX);
    // Top left: the texture as it is (alpha not used).
    oxCMaterial textured;
    textured.setTexture(&pattern);
    textured.setTexturingMode(OX_TEXTURING_AFFINE);
    textured.setShadingMode(OX_SHADING_OFF);
    // Top right: alpha-tested and blended by the texture's alpha.
    oxCMaterial tested;
    tested.setTexture(&pattern);
    tested.setTexturingMode(OX_TEXTURING_AFFINE);
    tested.setAlphaMode(OX_ALPHA_ON);
    tested.setShadingMode(OX_SHADING_OFF);
    // Bottom left: texture times vertex colour, half transparent through the vertex alpha.
    oxCMaterial blended;
    blended.setTexture(&pattern);
    blended.setTexturingMode(OX_TEXTURING_AFFINE);
    blended.setAlphaMode(OX_ALPHA_MODULATE);
    blended.setShadingMode(OX_SHADING_VERTEX);
    // Bottom right: added onto what is behind.
    oxCMaterial additive;
    additive.setTexture(&pattern);
    additive.setTexturingMode(OX_TEXTURING_ADDITIVE);
    additive.setAlphaMode(OX_ALPHA_MODULATE);
    additive.setShadingMode(OX_SHADING_VERTEX);
    for (oxCMaterial* m : {&stripes, &textured, &tested, &blended, &additive})
        m->setCullingMode(OX_CULLING_OFF);

    ctx->beginFrame();
    dx8scene::camera(ctx);
    stripes.select();
    for (int i = 0; i < 10; ++i)
        ctx->drawQuad3d(vertex(-20.0f + 4.0f * float(i), 15, 20,
                               i % 2 ? oxCColour(20, 60, 120, 255) : oxCColour(30, 150, 140, 255)),
                        vertex(-16.0f + 4.0f * float(i), 15, 20, oxCColour(20, 20, 40, 255)),
                        vertex(-16.0f + 4.0f * float(i), -15, 20, oxCColour(20, 20, 40, 255)),
                        vertex(-20.0f + 4.0f * float(i), -15, 20,
                               i % 2 ? oxCColour(20, 60, 120, 255) : oxCColour(30, 150, 140, 255)));
    const oxCColour white(255, 255, 255, 255);
    textured.select();
    quad(-4.2f, 3.1f, 2.8f, 10, white);
    tested.select();
    quad(4.2f, 3.1f, 2.8f, 10, white);
    blended.select();
    quad(-4.2f, -3.1f, 2.8f, 10, oxCColour(120, 255, 160, 128));
    additive.select();
    quad(4.2f, -3.1f, 2.8f, 10, white);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "textured_quads"));
    ctx->endFrame();
}

TEST_F(DX8Textured, GoldenImageOfASpriteAndTiledParticles) {
    oxCTexture tiles;
    makeTexture(tiles, "atlas.tga", atlas());
    oxCMaterial material;
    material.setTexture(&tiles);
    material.setTexturingMode(OX_TEXTURING_AFFINE);
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setCullingMode(OX_CULLING_OFF);

    ctx->beginFrame();
    oxCDX8Viewport* v = dx8scene::camera(ctx);
    material.select();
    // The whole atlas as a sprite in the upper left, its world turned away: it still faces
    // the camera. Corners take D, C, B, A from the bottom left round.
    oxCMatrix4d at, turn;
    at.translation(oxCVector3d(-5, 2.5f, 12));
    turn.rotationY(50);
    v->setWorldMatrix(at * turn);
    const oxCVector2d a(0, 0), b(1, 0), c(1, 1), d(0, 1);
    const oxCColour white(255, 255, 255, 255);
    ctx->drawSprite(-3, -3, 3, 3, &a, &b, &c, &d, &white);

    // The sixteen tiles as particles (frame t), and one frame beyond them, in the right half
    // and along the bottom; every third one turned by 30 degrees.
    oxCMatrix4d identity;
    identity.identity();
    v->setWorldMatrix(identity);
    std::vector<oxCDeviceParticle> ps;
    for (int t = 0; t < 17; ++t) {
        oxCDeviceParticle p;
        const float x = t < 8 ? 1.5f + 2.0f * float(t % 4) : -7.0f + 2.0f * float(t - 8);
        const float y = t < 4 ? 4.5f : t < 8 ? 2.0f : -3.5f - 2.5f * float(t >= 16);
        p.setXYZRGBAUV(x, y, 12, 255, 255, 255, 255, 0, 0);
        p.size = 0.9f;
        p.angle = t % 3 == 0 ? 30.0f : 0.0f;
        p.frame = t;
        ps.push_back(p);
    }
    ctx->drawParticles(int(ps.size()), ps.data(), 5, 0, 0, 4);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "textured_sprites"));
    ctx->endFrame();
}

} // namespace
