// Textures: device texture names, file names and the load bit, lazy loading at select as the
// recording context's device texture sees it, uploads of images, copies sharing one device
// texture, and the texture script block.
#include "oxcoreerror.h"
#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "recordingtexture.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using oxtest::RecordingTexture;

// Drives oxCTexture against a recording render context and checks both the texture's own state and
// the calls that reach the device. Setting a file name or reloading only marks a change; select or
// load then takes the mark and makes the device texture act on it. Copies hold the same device
// texture until one of them takes other content, and the last holder to let go destroys it.
// Reading the change bits clears them, so the order of the checks matters. The closing tests send
// textures through the script reader and writer.
class oxCTextureTest : public oxtest::ResourceTest {
  protected:
    static RecordingTexture* deviceOf(const oxCTexture& t) {
        return static_cast<RecordingTexture*>(t.getDeviceTexture());
    }
};

// Reads the number out of a device texture name such as "unnamed12", which gives 12. A name of
// another form gives -1, and the texture must still have its device texture.
int unnamedNumber(const oxCTexture& t) {
    int n = -1;
    if (std::sscanf(t.getDeviceTexture()->getName().getString(), "unnamed%d", &n) != 1)
        return -1;
    return n;
}

TEST_F(oxCTextureTest, DeviceTexturesAreNumberedInCreationOrderAndTheTextureStaysUnnamed) {
    oxCTexture first;
    oxCTexture second;
    ASSERT_NE(first.getDeviceTexture(), nullptr);
    ASSERT_NE(second.getDeviceTexture(), nullptr);
    // This rules out the -1 of a name that did not parse, which would make the comparisons of
    // neighbouring numbers meaningless. The numbers are compared with each other because the
    // counter's starting value is not assumed.
    ASSERT_GE(unnamedNumber(first), 0);
    EXPECT_EQ(unnamedNumber(second), unnamedNumber(first) + 1);
    EXPECT_TRUE(first.getName().isEmpty());
    EXPECT_EQ(first.getPixelFormat(), OX_PIXEL_AUTO);
    EXPECT_EQ(first.getSize(), OX_TEXTURE_SIZE_256);
    EXPECT_EQ(first.getAverageColour(), oxCColour(255, 255, 255, 255));
    // A copy does not number a device texture of its own.
    oxCTexture copy(first);
    // The third texture is created after the copy on purpose. Had the copy used up a number, this
    // one would be two above the second instead of one.
    oxCTexture third;
    EXPECT_EQ(unnamedNumber(third), unnamedNumber(second) + 1);
}

TEST_F(oxCTextureTest, FileNamesAreCutTo48CharactersAndMarkTheFileForLoading) {
    oxCTexture t;
    EXPECT_EQ(t.getStateChanges(), 0u);
    t.reload(); // no file name: nothing to load
    EXPECT_EQ(t.getStateChanges(), 0u);

    const std::string longName(60, 'x');
    t.setFilename(longName.c_str());
    EXPECT_EQ(std::string(t.getFilename()), longName.substr(0, 48));
    EXPECT_EQ(t.getStateChanges(), OX_TEXTURE_CHANGE_FILE);
    EXPECT_EQ(t.getStateChanges(), 0u); // taking the bits clears them
    t.reload();
    EXPECT_EQ(t.getStateChanges(), OX_TEXTURE_CHANGE_FILE);
    // A null name is accepted and stored as an empty string.
    t.setFilename(nullptr);
    EXPECT_STREQ(t.getFilename(), "");
}

TEST_F(oxCTextureTest, PixelSizeIsThePowerOfTwoOrOne) {
    oxCTexture t;
    // Codes that are not a supported power of two fall back to 1 pixel: 3 is no power of two, 1024
    // is too large, and zero and negative values are covered as well.
    const struct {
        int code;
        int pixels;
    } cases[] = {{2, 2}, {16, 16},  {256, 256}, {512, 512}, {1, 1},
                 {3, 1}, {1024, 1}, {0, 1},     {-256, 1}};
    for (const auto& c : cases) {
        t.setSize(oxTextureSize(c.code));
        EXPECT_EQ(t.getPixelSize(), c.pixels) << c.code;
    }
}

TEST_F(oxCTextureTest, TheFileIsLoadedOnceAtTheFirstSelectAndTheDeviceStateTaken) {
    oxCTexture t;
    t.getName().setString("grass");
    t.setPixelFormat(OX_PIXEL_A8R8G8B8);
    t.setFilename("grass.tga");
    RecordingTexture* device = deviceOf(t);
    // Clearing the log drops the calls made while the texture was set up, so the counts below
    // belong to the two selects alone.
    rc->log().clear();

    t.select();
    t.select();
    EXPECT_EQ(device->fileLoadCount(), 1);
    EXPECT_EQ(device->lastFilename(), "grass.tga");
    EXPECT_EQ(device->lastRequestedFormat(), OX_PIXEL_A8R8G8B8);
    // The second select found no change: nothing was handed over, the texture only reselected.
    EXPECT_EQ(rc->log().count(device, "update"), 1u);
    EXPECT_EQ(rc->log().count("selectTexture"), 2u);
    // After the update the texture reads format, size and colour key back from the device, and
    // only then selects. The second select adds nothing but its own selectTexture.
    EXPECT_TRUE(rc->log().inOrder(
        {"update", "getPixelFormat", "getSize", "getColourKey", "selectTexture", "selectTexture"}));
    // The recording context reads no file: it shows the placeholder of an unreadable one.
    EXPECT_EQ(t.getSize(), 2);
    // The requested A8R8G8B8 has been replaced by what the device really holds, so the format set
    // before loading does not survive the load.
    EXPECT_EQ(t.getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(t.getAverageColour(), oxCColour(255, 0, 255, 255));
    EXPECT_EQ(device->pixelAt(0, 0), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(device->pixelAt(1, 0), oxCColour(0, 0, 0, 255));

    // reload, as the scene's reloadTextures does, reads the file again at the next select.
    t.reload();
    t.select();
    EXPECT_EQ(device->fileLoadCount(), 2);
}

TEST_F(oxCTextureTest, DebugFlagTwoTracesEverySelection) {
    // The callback is a plain function pointer, so the lambda cannot capture anything. A static
    // vector can be reached without a capture, but it outlives the test body and is therefore
    // cleared first.
    static std::vector<std::string> traced;
    traced.clear();
    oxSetCoreErrorCallback([](const char* m) { traced.push_back(m); });
    oxCTexture t;
    t.getName().setString("rock");
    // This select runs before the flag is set and must leave no trace, which is why exactly one
    // message is expected.
    t.select();
    rc->setDebugFlags(2);
    t.select();
    // The callback is removed before the assertions, because a failing ASSERT returns at once and
    // would leave it installed for later tests.
    oxSetCoreErrorCallback(nullptr);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "Texture: \"rock\"");
}

TEST_F(oxCTextureTest, LoadingAnImageRunsAPendingFileLoadFirstAndTakesTheImage) {
    oxCTexture t;
    t.setFilename("first.tga");
    oxCImage* image = rc->createImage(oxCName("picture"));
    image->setSize(4, 4);
    image->fill(oxCColour(10, 20, 30, 255));
    rc->log().clear();

    // The pending file is loaded first and the image goes over it. In the other order the file
    // would replace the picture.
    t.load(image, true);
    EXPECT_TRUE(rc->log().inOrder({"update", "loadImage", "getPixelFormat", "getSize"}));
    EXPECT_EQ(deviceOf(t)->fileLoadCount(), 1);
    EXPECT_EQ(t.getSize(), 4);
    // The flag argument is not used: the texture's own upload flag (false) is passed.
    const oxtest::Call* upload = rc->log().first("loadImage");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->args, "0");
    // The file mark was used up by the load, so a later select has no reason to read the file over
    // the image.
    EXPECT_EQ(t.getStateChanges(), 0u);
    rc->destroyImage(image);
}

TEST_F(oxCTextureTest, CopiesShareTheDeviceTextureWhichTheLastOfThemDestroys) {
    const int before = rc->getNumTextures();
    // Created on the heap so that it can be deleted while its copies are still alive.
    auto* original = new oxCTexture;
    original->setFilename("shared.tga");
    oxCTexture copy(*original);
    oxCTexture assigned;
    // The pointer is kept only for a null check. The assignment below destroys that device
    // texture, so it must not be dereferenced afterwards.
    const oxCDeviceTexture* assignedOwn = assigned.getDeviceTexture();
    assigned = *original;
    EXPECT_EQ(copy.getDeviceTexture(), original->getDeviceTexture());
    EXPECT_EQ(assigned.getDeviceTexture(), original->getDeviceTexture());
    EXPECT_STREQ(copy.getFilename(), "shared.tga");
    // The assigned texture's own device texture had no other holder.
    EXPECT_EQ(rc->getNumTextures(), before + 1);
    EXPECT_NE(assignedOwn, nullptr);

    rc->log().clear();
    // Three textures hold the device texture at this point. Deleting the original leaves two,
    // unloading the copy leaves one, and only the unload of the last one destroys it.
    delete original;
    copy.unload(); // lets go of its share only
    EXPECT_EQ(copy.getDeviceTexture(), nullptr);
    EXPECT_FALSE(copy.hasAlpha());
    EXPECT_EQ(rc->log().count("destroyTexture"), 0u);
    assigned.select(); // still usable
    EXPECT_EQ(rc->log().count("selectTexture"), 1u);
    assigned.unload();
    EXPECT_EQ(rc->log().count("destroyTexture"), 1u);
    EXPECT_EQ(rc->getNumTextures(), before);
}

TEST_F(oxCTextureTest, ATextureOutlivingItsDriverLetsGoWithoutTouchingIt) {
    oxCTexture t;
    t.setFilename("late.tga");
    active.reset(); // the driver closes and destroys its device textures
    rc = nullptr;
    t.select(); // no context: nothing happens
    // The mark is still set, so select returned before taking the changes and the file load is not
    // lost. The texture's destructor then runs with the driver already gone.
    EXPECT_EQ(t.getStateChanges(), OX_TEXTURE_CHANGE_FILE);
}

TEST_F(oxCTextureTest, HasAlphaFollowsTheDeviceFormat) {
    oxCTexture t;
    const struct {
        oxImagePixelFormat format;
        bool alpha;
    } cases[] = {{OX_PIXEL_A8R8G8B8, true}, {OX_PIXEL_A4R4G4B4, true}, {OX_PIXEL_R5G6B5, false}};
    // The same texture takes each image in turn, so the answer has to follow the latest upload.
    // The image is destroyed before the checks, which therefore rest on the device texture alone.
    for (const auto& c : cases) {
        oxCImage* image = rc->createImage(oxCName("picture"));
        image->convert(c.format, nullptr);
        image->setSize(2, 2);
        t.load(image, false);
        rc->destroyImage(image);
        EXPECT_EQ(deviceOf(t)->format(), c.format);
        EXPECT_EQ(t.hasAlpha(), c.alpha) << c.format;
    }
    t.unload();
    EXPECT_FALSE(t.hasAlpha()) << "no device texture";
}

TEST_F(oxCTextureTest, CopiesThatLoadOtherContentNeverShowEachOthersPictures) {
    oxCTexture a;
    a.setFilename("a.tga");
    oxCTexture b(a);
    a.select();
    b.select(); // the same content: the one device texture serves both
    ASSERT_EQ(a.getDeviceTexture(), b.getDeviceTexture());
    // The baseline is taken while a and b still share, so the split below must add exactly one
    // device texture.
    const int textures = rc->getNumTextures();

    b.setFilename("b.tga");
    // The new file name alone does not separate the two; the select that loads it must give b a
    // device texture of its own. Otherwise b.tga would also appear on a.
    b.select();
    a.select();
    ASSERT_NE(a.getDeviceTexture(), b.getDeviceTexture());
    EXPECT_EQ(deviceOf(a)->lastFilename(), "a.tga");
    EXPECT_EQ(deviceOf(b)->lastFilename(), "b.tga");
    EXPECT_EQ(rc->getNumTextures(), textures + 1);

    // A reload of the same file stays shared; an image loaded into a copy is its own.
    oxCTexture c(a);
    c.reload();
    c.select();
    EXPECT_EQ(c.getDeviceTexture(), a.getDeviceTexture());
    oxCImage* image = rc->createImage(oxCName("picture"));
    image->setSize(2, 2);
    image->fill(oxCColour(0, 255, 0, 255));
    c.load(image, false);
    rc->destroyImage(image);
    ASSERT_NE(c.getDeviceTexture(), a.getDeviceTexture());
    a.select();
    EXPECT_EQ(deviceOf(a)->lastFilename(), "a.tga");
    // Pixel (1, 0) tells the two apart: black in the placeholder, green in the image given to c.
    EXPECT_EQ(deviceOf(a)->pixelAt(1, 0), oxCColour(0, 0, 0, 255)) << "still a's placeholder";
    EXPECT_EQ(deviceOf(c)->pixelAt(1, 0), oxCColour(0, 255, 0, 255));
}

TEST_F(oxCTextureTest, TheScriptBlockKeepsNameAndFileInBothForms) {
    // The text and binary forms go through the same write and read, so a keyword handled in only
    // one of them shows up here.
    for (bool binary : {false, true}) {
        oxCTexture written;
        written.getName().setString("water1");
        written.setFilename("gfx/water_01.tga");
        oxCTexture read;
        ASSERT_TRUE(roundTrip(
            "texture.oxs", binary, oxID_TEXTURE,
            [&](oxCScript* s) { return written.writeScript(s); },
            [&](oxCScript* s) { return read.readScript(s); }))
            << binary;
        EXPECT_EQ(read.getName(), written.getName());
        EXPECT_STREQ(read.getFilename(), "gfx/water_01.tga");
        // Reading a file name marks the file for loading just as setFilename does, so the picture
        // arrives at the first select.
        EXPECT_EQ(read.getStateChanges(), OX_TEXTURE_CHANGE_FILE);
    }
}

TEST_F(oxCTextureTest, NamesGoThroughTheScenesTranslation) {
    oxCScene scene;
    scene.setFlag(OX_SCENE_UNIQUE_TEXTURES);
    auto* existing = new oxCTexture;
    existing->getName().setString("grass");
    scene.addTexture(existing);
    oxCTexture t;
    ASSERT_TRUE(readText(
        "( name(\"grass\") file(\"g.tga\") )", [&](oxCScript* s) { return t.readScript(s); },
        &scene));
    // The scene already holds a texture named grass and demands unique names, so the one being
    // read becomes grass1. The message records both names.
    EXPECT_STREQ(t.getName().getString(), "grass1");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "reading texture grass renamed grass1");

    oxCTexture plain;
    ASSERT_TRUE(readText(
        "( name(\"stone\") )", [&](oxCScript* s) { return plain.readScript(s); }, &scene));
    EXPECT_EQ(messages().back(), "reading texture stone");
}

TEST_F(oxCTextureTest, ReadingNeverStopsOnAnUnknownKeywordButFailsOnMalformedValues) {
    oxCTexture t;
    oxScriptError error = oxSCRIPTERROR_NONE;
    // The keyword fps does not belong to a texture block. It is reported through the error value,
    // yet reading goes on and the name after it is still taken.
    EXPECT_TRUE(readText(
        "( fps name(\"a\") )", [&](oxCScript* s) { return t.readScript(s); }, nullptr,
        oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_KEYWORD);
    EXPECT_STREQ(t.getName().getString(), "a");

    // In order: no opening bracket, a number where a string belongs, two strings for one value,
    // and a value without its brackets.
    const char* malformed[] = {"name(\"a\") )", "( name(5) )", "( file(\"a\" \"b\") )",
                               "( name \"a\" )"};
    for (const char* text : malformed) {
        oxCTexture u;
        EXPECT_FALSE(readText(text, [&](oxCScript* s) { return u.readScript(s); })) << text;
    }
    // A stray token: error 5, which stops reading only at the strict level.
    oxCTexture v;
    EXPECT_FALSE(readText("( 5 )", [&](oxCScript* s) { return v.readScript(s); }));
    // At the lenient level the same text succeeds, but the error value still reports the stray
    // token.
    EXPECT_TRUE(readText(
        "( 5 )", [&](oxCScript* s) { return v.readScript(s); }, nullptr, oxSCRIPTLEVEL_NONE,
        &error));
    EXPECT_EQ(error, oxSCRIPTERROR_TOKEN);
}

} // namespace
