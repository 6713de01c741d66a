#pragma once
#include <cstdint>

#include "archive/data_cursor.h"
#include "scene/model_table.h"
#include "scene/scene_object.h"

struct CurveNode;

// Reads the model section into the ModelTable: the count, then one model
// record per slot. False after a mesh buffer the device refused or data that
// do not fit the model's tables (both shown to the user).
bool LoadModels(DataCursor& cursor);

// One model record into an initialised model. Also read by the scene section;
// sectionName names the section in messages about invalid data.
bool LoadModel(DataCursor& cursor, Model& model, const char* sectionName = "model");

// The mesh and animation parts of one object; the isGroup byte has been
// read and stored.
bool LoadObject(DataCursor& cursor, SceneObject& object, const char* sectionName = "model");

// One curve node record and its subtree (children, side) into an existing
// node, following the up chain. Branches and side curves nested deeper than
// kMaxCurveNesting levels are rejected: each level is a call deeper, and the
// stack must not run out on crafted data.
constexpr uint32_t kMaxCurveNesting = 256;
bool LoadCurve(DataCursor& cursor, CurveNode& node, const char* sectionName = "model");
