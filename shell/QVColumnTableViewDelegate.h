#pragma once
// What the column grid tells the owner that looks after it; the grid's
// delegate is also its scroll view's delegate.

#include "platform/foundation/NotFound.h"
#include "platform/ui/ScrollView.h"

#include <memory>

namespace scribora {

class QVColumnTableView;
class QVColumnTableViewCell;

class QVColumnTableViewDelegate : public platform::ScrollViewDelegate {
public:
    // Optional operations, by the bit the grid caches for each.
    enum Operation : unsigned {
        WillSelectPosition = 1u << 0,
        DidSelectPosition = 1u << 1,
        WillDeselectPosition = 1u << 2,
        DidDeselectPosition = 1u << 3,
        TargetIndexForMove = 1u << 4,
        WillDisplayCell = 1u << 5,
        BackgroundForRow = 1u << 6,
    };

    // The optional operations this delegate answers (Operation bits); asked
    // once, when the delegate is set on a grid.
    virtual unsigned answeredOperations() const { return 0; }

    // The position to highlight or select instead, or kNotFound to refuse.
    virtual int willSelectPositionAtIndex(QVColumnTableView&, int position) { return position; }
    virtual void didSelectPositionAtIndex(QVColumnTableView&, int position) { (void)position; }
    virtual int willDeselectPositionAtIndex(QVColumnTableView&, int position) { return position; }
    virtual void didDeselectPositionAtIndex(QVColumnTableView&, int position) { (void)position; }
    virtual int targetIndexForMoveFromPositionAtIndex(QVColumnTableView&, int position, int toProposedIndex) {
        (void)position;
        return toProposedIndex;
    }
    virtual void willDisplayCell(QVColumnTableView&, QVColumnTableViewCell& cell, int forPositionAtIndex) {
        (void)cell;
        (void)forPositionAtIndex;
    }
    virtual std::shared_ptr<platform::View> backgroundViewForRowAtIndex(QVColumnTableView&, int row) {
        (void)row;
        return nullptr;
    }
    // Told on every change of the grid's editing flag.
    virtual void didChangeEditMode(QVColumnTableView&, bool editing) { (void)editing; }
};

} // namespace scribora
