/*
 * Creates, copies, numbers and releases trees of curve nodes. A node owns its companions, its
 * children and its value records, except that a branch borrows the records of its key 0 from its
 * parent. borrowsFirstKey carries that rule: AddChildCurve sets it, CopyCurve does not duplicate
 * such records, and ClearCurve does not delete them. Release recurses through DeleteCurve, which
 * takes a node's companions first, then its keys and children.
 */
#include "scene/curve.h"

#include <algorithm>

namespace {

// Releases a companion's whole tree and the node itself.
void releaseCompanion(CurveNode*& companion) {
    if (companion == nullptr) return;
    DeleteCurve(companion);
    companion = nullptr;
}

// The mark makes CopyCurve leave sharesFirstKey alone when it copies this node.
CurveNode* newCompanion() {
    CurveNode* node = NewCurve();
    node->isCompanion = 1;
    return node;
}

// Copies the keys only: the value pointers still lead to the source's records until the caller
// replaces them. The room matches what growKeys infers from the count, so AddKey can extend the
// copy.
CurveKey* copyKeys(const CurveKey* keys, uint32_t count) {
    CurveKey* copy = new CurveKey[KeyArrayRoom(count)];
    std::copy(keys, keys + count, copy);
    return copy;
}

// Pre-order walk for IndexOfCurve: counts every node visited before target.
bool findInTree(const CurveNode* node, const CurveNode* target, int32_t& counter) {
    // On a match the counter is left as it stands. For a root with children A and B, where A has a
    // child A1, it reaches A at 1, A1 at 2 and B at 3.
    if (node == target) return true;
    for (uint32_t j = 0; j < node->childCount; ++j) {
        ++counter;
        if (findInTree(node->children[j], target, counter)) return true;
    }
    return false;
}

// Counts down in the order findInTree counts up, reaching 0 at the wanted node. A negative index
// walks the whole tree and gives null.
CurveNode* nodeAtCounter(CurveNode* node, int32_t& counter) {
    if (counter == 0) return node;
    for (uint32_t j = 0; j < node->childCount; ++j) {
        --counter;
        if (CurveNode* found = nodeAtCounter(node->children[j], counter)) return found;
    }
    return nullptr;
}

}  // namespace

CurveNode* NewCurve() {
    CurveNode* node = new CurveNode;
    node->InitCurve();
    return node;
}

void DeleteCurve(CurveNode* node) {
    if (node == nullptr) return;
    node->DestroyCurveTree();
    // DestroyCurveTree has already cleared the node, so this call finds no keys or children left.
    node->ClearCurve();
    delete node;
}

void CurveNode::CreateSideCurve() {
    releaseCompanion(side);
    side = newCompanion();
}

void CurveNode::CreateUpCurve() {
    releaseCompanion(up);
    up = newCompanion();
}

CurveNode* CurveNode::AddChildCurve(uint32_t keyIndex) {
    // The index comes from archive data; a child of a key that does not
    // exist would point at no value record.
    if (keyIndex >= keyCount) return nullptr;
    // The child array has no spare room; it is reallocated for each child.
    CurveNode** grown = new CurveNode*[childCount + 1];
    if (children != nullptr) std::copy(children, children + childCount, grown);
    delete[] children;
    children = grown;
    CurveNode* child = NewCurve();
    child->sharesFirstKey = 1;
    child->borrowsFirstKey = 1;
    child->mode = mode;
    children[childCount++] = child;
    // The zeros only fill the new key's caches; its value is read from the shared records. The
    // child's key 0 is at time 0, whatever the time of key keyIndex.
    child->AddKey(0, 0, 0, 0, 0, 0, 0, keysX[keyIndex].value, keysY[keyIndex].value, keysZ[keyIndex].value);
    return child;
}

int32_t CurveNode::IndexOfCurve(const CurveNode* node) const {
    int32_t counter = 0;
    // A result of 0 stands both for this node and for one that was not found.
    return findInTree(this, node, counter) ? counter : 0;
}

CurveNode* CurveNode::CurveAtIndex(int32_t index) {
    int32_t counter = index;
    return nodeAtCounter(this, counter);
}

// The pointers are overwritten without a release, hence the need for a freshly initialised node.
void CurveNode::CopyCurve(const CurveNode& source) {
    length = source.length;
    keyCount = source.keyCount;
    mode = source.mode;
    axisType = source.axisType;
    std::copy(source.axis, source.axis + 3, axis);
    isCompanion = source.isCompanion;
    if (source.isCompanion == 0) sharesFirstKey = source.sharesFirstKey;
    borrowsFirstKey = source.borrowsFirstKey;

    if (keyCount > 0) {
        keysX = copyKeys(source.keysX, keyCount);
        keysY = copyKeys(source.keysY, keyCount);
        keysZ = copyKeys(source.keysZ, keyCount);
        // A borrowed key 0 keeps the source's pointer for now, because the parent's CopyCurve
        // finds the matching key by that address once this call returns.
        for (uint32_t i = borrowsFirstKey ? 1 : 0; i < keyCount; ++i) {
            keysX[i].value = new TcbValue(*source.keysX[i].value);
            keysY[i].value = new TcbValue(*source.keysY[i].value);
            keysZ[i].value = new TcbValue(*source.keysZ[i].value);
        }
    }
    if (source.side != nullptr) {
        side = NewCurve();
        side->CopyCurve(*source.side);
    }
    if (source.up != nullptr) {
        up = NewCurve();
        up->CopyCurve(*source.up);
    }
    if (source.childCount > 0) {
        children = new CurveNode*[source.childCount];
        for (uint32_t j = 0; j < source.childCount; ++j) {
            CurveNode* child = NewCurve();
            child->CopyCurve(*source.children[j]);
            // The copied child still points at the source's record; move it
            // to the copy's record of the same key.
            for (uint32_t k = 0; k < source.keyCount; ++k) {
                // The X record's address is enough to identify the key, as a branch takes all
                // three records from one key. An empty child has no key 0 to compare.
                if (child->keyCount > 0 && source.keysX[k].value == child->keysX[0].value) {
                    child->keysX[0].value = keysX[k].value;
                    child->keysY[0].value = keysY[k].value;
                    child->keysZ[0].value = keysZ[k].value;
                }
            }
            children[j] = child;
        }
        childCount = source.childCount;
    }
}

void CurveNode::ClearCurve() {
    // Records go before the arrays that point to them. Children released further down skip their
    // borrowed key 0, so they do not delete these records again.
    for (uint32_t i = borrowsFirstKey ? 1 : 0; i < keyCount; ++i) {
        delete keysX[i].value;
        delete keysY[i].value;
        delete keysZ[i].value;
    }
    length = 0.0;
    keyCount = 0;
    delete[] keysX;
    delete[] keysY;
    delete[] keysZ;
    keysX = keysY = keysZ = nullptr;
    if (children != nullptr) {
        for (uint32_t j = 0; j < childCount; ++j) DeleteCurve(children[j]);
        delete[] children;
        children = nullptr;
    }
    childCount = 0;
}

// The node itself stays allocated, empty of keys, companions and children, and can take keys
// again.
void CurveNode::DestroyCurveTree() {
    releaseCompanion(side);
    releaseCompanion(up);
    ClearCurve();
}
