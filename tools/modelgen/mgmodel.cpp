// The text form of a generated model, written as the engine's token scripts spell it.
#include "mgmodel.h"

#include <clocale>
#include <cstdio>
#include <set>

namespace {

// Prints six fixed decimals, so 0.25 becomes "0.250000" and an exponent is never written. Even the
// largest float needs under 50 characters, so the buffer holds it.
std::string number(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", double(v));
    return buf;
}

std::string vector3(const std::array<float, 3>& v) {
    return number(v[0]) + "," + number(v[1]) + "," + number(v[2]);
}

void writeMaterial(std::string& out, const MgMaterial& m) {
    out += "\tmaterial (\n\t\tname(\"" + m.name + "\")\n";
    out += "\t\tgeometry(solid)\n\t\tshading(gouraud)\n";
    const std::string rgb =
        std::to_string(m.red) + "," + std::to_string(m.green) + "," + std::to_string(m.blue);
    out += "\t\tdiffusecolour(" + rgb + ")\n\t\tambientcolour(" + rgb + ")\n";
    // Extra entries follow the fixed ones, so a material with "shading(vertex)" carries both
    // shading lines, gouraud first.
    for (const std::string& e : m.entries)
        out += "\t\t" + e + "\n";
    out += "\t\t)\n";
}

void writeTexture(std::string& out, const MgTexture& t) {
    out += "\ttexture (\n\t\tname(\"" + t.name + "\")\n\t\tfile(\"" + t.file + "\")\n\t\t)\n";
}

void writeMesh(std::string& out, const MgMesh& m) {
    out += "\tmesh (\n\t\tname(\"" + m.name + "\")\n\t\toption(normals)\n";
    // The counts come from the lists themselves, so they match the vertex and face lines that
    // follow.
    out += "\t\tsize(" + std::to_string(m.vertices.size()) + "," + std::to_string(m.faces.size()) +
           ")\n";
    for (const MgVertex& v : m.vertices)
        out += "\t\tvertex(" + number(v.x) + "," + number(v.y) + "," + number(v.z) + "," +
               number(v.u) + "," + number(v.v) + "," + number(v.nx) + "," + number(v.ny) + "," +
               number(v.nz) + ")\n";
    for (const auto& f : m.faces)
        out += "\t\tface(" + std::to_string(f[0]) + "," + std::to_string(f[1]) + "," +
               std::to_string(f[2]) + ")\n";
    // Writes an identity map in which each vertex names its own index. Three vertices give
    // vertexmapsize(3) and vertexmap(0,3,0,1,2).
    if (m.vertexMap) {
        out += "\t\tvertexmapsize(" + std::to_string(m.vertices.size()) + ")\n";
        out += "\t\tvertexmap(0," + std::to_string(m.vertices.size());
        for (size_t i = 0; i < m.vertices.size(); ++i)
            out += "," + std::to_string(i);
        out += ")\n";
    }
    out += "\t\t)\n";
}

// Opens two blocks: the outer one named by the node's kind, and the inner "node" block with the
// fields that kinds share. Scaling, shadow and target are written only when they differ from their
// defaults.
void writeNode(std::string& out, const MgNode& n) {
    out += n.kind + " (\n\tnode (\n\t\tname(\"" + n.name + "\")\n";
    out += "\t\tparent(\"" + n.parent + "\")\n";
    out += "\t\ttranslation(" + vector3(n.translation) + ")\n";
    out += "\t\trotation(" + vector3(n.rotation) + ")\n";
    if (n.scale != std::array<float, 3>{1.0f, 1.0f, 1.0f})
        out += "\t\tscaling(" + vector3(n.scale) + ")\n";
    for (const std::string& o : n.options)
        out += "\t\toptions(" + o + ")\n";
    if (n.shadow)
        out += "\t\tshadow(" + std::to_string(n.shadow) + ")\n";
    if (!n.target.empty())
        out += "\t\ttarget(\"" + n.target + "\")\n";
    // Closes the inner block. The kind's own entries and the parts belong to the outer one, so
    // they must come after this.
    out += "\t\t)\n";
    for (const std::string& e : n.entries)
        out += "\t" + e + "\n";
    for (const MgPart& p : n.parts)
        out +=
            "\tpart (\n\t\tmesh(\"" + p.mesh + "\")\n\t\tmaterial(\"" + p.material + "\")\n\t\t)\n";
    out += "\t)\n";
}

} // namespace

std::string mgModelScript(const MgModel& model) {
    // "%.6f" follows the numeric locale. A decimal comma would look like the comma between values,
    // turning 1,5 into two numbers. The setting applies to the whole process and stays after the
    // call.
    std::setlocale(LC_NUMERIC, "C");
    std::string out = "scene (\n";
    for (const MgTexture& t : model.textures)
        writeTexture(out, t);
    for (const MgMaterial& m : model.materials)
        writeMaterial(out, m);
    for (const MgMesh& m : model.meshes)
        writeMesh(out, m);
    // Copied in unchanged while the header is still open, so the text must bring its own tabs and
    // line breaks.
    out += model.blocks;
    out += "\t)\n";
    for (const MgNode& n : model.nodes)
        writeNode(out, n);
    return out;
}

// Stops at the first problem and leaves error untouched on success. Materials, meshes and nodes
// have separate name sets, so a node may share its mesh's name.
bool mgCheckModel(const MgModel& model, std::string& error) {
    std::set<std::string> materials, meshes, nodes;
    for (const MgMaterial& m : model.materials)
        if (!materials.insert(m.name).second) {
            error = "material " + m.name + " twice";
            return false;
        }
    for (const MgMesh& m : model.meshes) {
        if (!meshes.insert(m.name).second) {
            error = "mesh " + m.name + " twice";
            return false;
        }
        for (const auto& f : m.faces)
            for (int i : f)
                if (i < 0 || size_t(i) >= m.vertices.size()) {
                    error = "mesh " + m.name + " has a face outside its vertices";
                    return false;
                }
    }
    if (model.nodes.empty() || model.nodes.front().parent != "scene") {
        error = "the first node must hang under the scene";
        return false;
    }
    for (const MgNode& n : model.nodes) {
        // The first node is exempt because its parent, "scene", is not a node of the model.
        // Testing before the insert below also refuses a node that names itself as parent.
        if (&n != &model.nodes.front() && !nodes.count(n.parent)) {
            error = "node " + n.name + " comes before its parent " + n.parent;
            return false;
        }
        if (!nodes.insert(n.name).second) {
            error = "node " + n.name + " twice";
            return false;
        }
        // Relies on both name sets being complete, so the material and mesh loops must run first.
        for (const MgPart& p : n.parts)
            if (!meshes.count(p.mesh) || !materials.count(p.material)) {
                error = "node " + n.name + " uses a mesh or material the model lacks";
                return false;
            }
    }
    return true;
}
